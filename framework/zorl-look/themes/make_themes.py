#!/usr/bin/env python3
"""Writes the shared theme documents of this folder, and the two Classic pairs the tests
hand in (../tests/themes), from the palettes below. Each document spreads a small palette
over the theme colour keys and lifts any ink that would read below 4.5:1 on the panel,
the dialog body or the control fill. A product's own Classic pair lives with the product.
Run by hand when a palette changes; the build only embeds the checked-in .json files.

    python3 make_themes.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TEST_PAIRS = os.path.join(HERE, '..', 'tests', 'themes')


def rgb(h):
    h = h.lstrip('#')
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hx(c):
    return '#%02x%02x%02x' % c


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hx(tuple(round(x + (y - x) * t) for x, y in zip(a, b)))


def lum(h):
    def lin(v):
        s = v / 255
        return s / 12.92 if s <= 0.04045 else ((s + 0.055) / 1.055) ** 2.4
    r, g, b = rgb(h)
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def ratio(a, b):
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def readable(ink, grounds, target=4.6):
    """The ink moved toward black or white until it reads on every ground."""
    toward = '#ffffff' if lum(grounds[0]) < 0.18 else '#000000'
    t = 0.0
    out = ink
    while min(ratio(out, g) for g in grounds) < target and t < 1.0:
        t += 0.02
        out = mix(ink, toward, min(t, 1.0))
    return out


def colours(p):
    dark = p['base'] == 'dark'
    bg, surface, deep, field = p['bg'], p['surface'], p['deep'], p['field']
    grounds = [bg, field, surface]
    fg = readable(p['fg'], grounds, 7.0)
    dim = readable(p['dim'], grounds)
    accent = p['accent']
    on_accent = p.get('on_accent') or ('#000000' if ratio('#000000', accent) >= ratio('#ffffff', accent) else '#ffffff')
    soft = p.get('soft') or mix(bg, accent, 0.28)
    line = p['line']
    c = {
        'accent': accent, 'accent_soft': soft, 'app_bar': p.get('app_bar', deep if dark else surface),
        'app_bar_separator': mix(line, fg, 0.25), 'app_bar_tab_active': mix(p.get('app_bar', deep if dark else surface), fg, 0.1),
        'app_bar_text': readable(fg, [p.get('app_bar', deep if dark else surface)]), 'border': line, 'chip': accent,
        'control_border': mix(line, fg, 0.3), 'control_fill': field, 'dialog_bg': bg, 'dialog_body': bg,
        'dialog_border': line, 'dialog_footer': surface, 'dialog_label': fg, 'dialog_rule': line,
        'error': readable(p['error'], [bg]), 'field': field, 'form_dim': dim,
        'form_error': readable(p['error'], grounds), 'form_ink': fg, 'form_primary': accent,
        'form_primary_fill': accent, 'form_success': readable(p['success'], grounds), 'hover': mix(bg, fg, 0.08),
        'icon': dim, 'nav_dim': dim, 'nav_field': field, 'nav_hover': mix(bg, fg, 0.08),
        'nav_press': mix(bg, fg, 0.14), 'nav_tip': fg, 'nav_tip_ink': bg, 'nav_viewport': p['canvas'][0],
        'on_accent': on_accent, 'overlay': bg + 'eb', 'panel': bg, 'panel_header': surface,
        'selected_bg': soft, 'selected_ink': readable(p.get('selected_ink', fg), [soft]),
        'sheet_ink': readable(p.get('guide', accent), [bg], 3.0), 'text': fg, 'text_dim': dim, 'timeline': surface,
        'timeline_item': field, 'timeline_marker': dim, 'toolbar': bg, 'viewport_bottom': p['canvas'][1],
        'viewport_top': p['canvas'][0], 'warning': readable(p['warning'], [bg]),
    }
    c.update(p.get('extra', {}))
    return dict(sorted(c.items()))


def icon_palette(p, one_bit=False):
    fg, dim, accent, line = p['fg'], p['dim'], p['accent'], p['line']
    roles = {'ink': fg, 'line': line, 'passive-1': dim, 'passive-2': mix(dim, p['bg'], 0.3),
             'passive-3': mix(dim, p['bg'], 0.55), 'guide': p.get('guide', accent)}
    ramps = {}
    for name, base in (('solid', accent), ('surface', p.get('surface_ink', accent)), ('mesh', p.get('mesh', p['success'])),
                       ('form', p.get('form', accent)), ('sketch', p.get('sketch', p['warning'])),
                       ('constraint', p['error']), ('construction', dim)):
        ramps[name] = [mix(base, '#ffffff', 0.6), base, mix(base, '#000000', 0.35)]
    if one_bit:
        for i in (1, 2, 3):
            roles['active-%d' % i] = fg
            roles['component-orange-%d' % i] = fg
            roles['component-yellow-%d' % i] = fg
        ramps = {k: [fg, fg, fg] for k in ramps}
    out = dict(roles)
    out.update(ramps)
    out.update(p.get('icons', {}))
    return out


DEFAULT_HUES = [{"hue": 0, "vividness": 0}, {"hue": 250, "vividness": 55}, {"hue": 190, "vividness": 55},
                {"hue": 145, "vividness": 55}, {"hue": 300, "vividness": 55}]
CLASSIC_ACCENT = [{"id": "accent", "type": "accent", "swatches": ["own"] + DEFAULT_HUES}]


def radii(values):
    names = ['radius_sm', 'radius_md', 'radius_lg', 'radius_xl', 'control_radius']
    out = dict(zip(names, values))
    out['sketch_mode_radius'] = values[1]  # upstream only: the reader drops it
    return out


def lines(p, bevel=False):
    b = {role: {"width": 1, "color": p['line'] if role != 'primary' else mix(p['line'], p['fg'], 0.3)}
         for role in ('primary', 'secondary', 'tertiary', 'container', 'control')}
    if bevel:
        b['bevel'] = {"width": 1, "highlight": "#ffffff", "light": "#dfdfdf", "shadow": "#808080", "dark_shadow": "#000000"}
    return b


def document(key, p, provenance, structure):
    doc = {"order": p['order'], "provenance": provenance, "format": "zorl-theme/1", "name": p['name'],
           "base": p['base']}
    if 'requires' in structure:
        doc['requires'] = structure['requires']
    doc['colors'] = colours(p)
    if 'radii' in structure:
        doc['radii'] = radii(structure['radii'])
    if 'borders' in structure:
        doc['borders'] = structure['borders']
    doc['icon_palette'] = icon_palette(p, structure.get('one_bit', False))
    for k in ('options', 'overlays', 'tabs'):
        if k in structure:
            doc[k] = structure[k]
    return doc


def write(key, doc, folder=HERE):
    with open(os.path.join(folder, key + '.json'), 'w', encoding='utf-8') as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write('\n')


def pal(name, base, order, bg, surface, deep, field, line, fg, dim, accent, error, warning, success, canvas, **kw):
    p = dict(name=name, base=base, order=order, bg=bg, surface=surface, deep=deep, field=field, line=line, fg=fg,
             dim=dim, accent=accent, error=error, warning=warning, success=success, canvas=canvas)
    p.update(kw)
    return p


def classic_others():
    for key, p in (
        ('vellumor-cool-white', pal('Vellumor Cool White', 'light', 311, '#f7f9fb', '#edf1f5', '#e3e8ee', '#ffffff',
                                    '#d3dae3', '#1b2430', '#4f5b6b', '#2f6fb0', '#b3261e', '#8a5300', '#2e7d32',
                                    ('#e6ebf1', '#d9e0e8'))),
        ('vellumor-graphite', pal('Vellumor Graphite', 'dark', 310, '#23272e', '#2b3038', '#1a1d22', '#1a1d22',
                                  '#3a404a', '#e4e8ee', '#a7afbb', '#6fa8e8', '#ef7a6e', '#e8b85c', '#7fcf86',
                                  ('#1e2126', '#16181c'))),
        ('quorrin-process-dark', pal('Quorrin Process Dark', 'dark', 320, '#1f2326', '#282d31', '#171a1c', '#171a1c',
                                     '#394046', '#e8ecef', '#a9b2b9', '#e0873a', '#f07167', '#f2c14e', '#81c784',
                                     ('#1b1e21', '#121416'))),
        ('quorrin-process-light', pal('Quorrin Process Light', 'light', 321, '#f4f5f6', '#e9ebed', '#dfe2e5', '#ffffff',
                                      '#cfd4d8', '#202428', '#50585f', '#b85c12', '#b3261e', '#8a5300', '#2e7d32',
                                      ('#e4e7ea', '#d6dade'))),
    ):
        doc = {"order": p['order'], "provenance": "The product's own Classic palette, drawn for it.",
               "format": "zorl-theme/1", "name": p['name'], "base": p['base'], "requires": 3,
               "colors": {k: v for k, v in colours(p).items() if k not in ('form_success',)},
               "options": CLASSIC_ACCENT}
        write(key, doc, TEST_PAIRS)


def contrast_choice():
    return [{"id": "contrast", "type": "choice", "default": "standard", "label": {"en": "Contrast"},
             "values": [{"id": "soft", "label": {"en": "Soft"}}, {"id": "standard", "label": {"en": "Standard"}},
                        {"id": "hard", "label": {"en": "Hard"}}]}]


def shared():
    gd = pal('Gruvbox Dark', 'dark', 10, '#282828', '#3c3836', '#1d2021', '#32302f', '#504945', '#ebdbb2', '#bdae93',
             '#fe8019', '#fb4934', '#fabd2f', '#b8bb26', ('#282828', '#1d2021'), guide='#83a598', mesh='#8ec07c',
             sketch='#fabd2f', form='#83a598')
    gl = pal('Gruvbox Light', 'light', 40, '#fbf1c7', '#ebdbb2', '#d5c4a1', '#f9f5d7', '#d5c4a1', '#3c3836', '#665c54',
             '#af3a03', '#9d0006', '#b57614', '#79740e', ('#f2e5bc', '#ebdbb2'), guide='#076678', mesh='#427b58',
             form='#076678')
    docs = {
        'gruvbox-dark': (gd, "Colours from the published Gruvbox palette by Pavel Pertsev.", {
            "options": contrast_choice(),
            "overlays": [
                {"when": {"opt": "contrast", "eq": "soft"},
                 "colors": {"panel": "#32302f", "dialog_bg": "#32302f", "dialog_body": "#32302f", "toolbar": "#32302f",
                            "accent_soft": "#504945", "selected_bg": "#504945", "text_dim": "#d5c4a1"}},
                {"when": {"opt": "contrast", "eq": "hard"},
                 "colors": {"panel": "#1d2021", "dialog_bg": "#1d2021", "dialog_body": "#1d2021", "toolbar": "#1d2021",
                            "accent_soft": "#3c3836", "selected_bg": "#3c3836", "app_bar": "#141617",
                            "timeline": "#141617", "field": "#141617", "control_fill": "#141617", "text": "#fbf1c7",
                            "form_ink": "#fbf1c7"},
                 "icon_palette": {"ink": "#fbf1c7"}}]}),
        'gruvbox-light': (gl, "Colours from the published Gruvbox palette by Pavel Pertsev.", {
            "options": contrast_choice(),
            "overlays": [
                {"when": {"opt": "contrast", "eq": "soft"},
                 "colors": {"panel": "#f2e5bc", "dialog_bg": "#f2e5bc", "dialog_body": "#f2e5bc", "toolbar": "#f2e5bc",
                            "accent_soft": "#ebdbb2", "selected_bg": "#ebdbb2"}},
                {"when": {"opt": "contrast", "eq": "hard"},
                 "colors": {"panel": "#f9f5d7", "dialog_bg": "#f9f5d7", "dialog_body": "#f9f5d7", "toolbar": "#f9f5d7",
                            "accent_soft": "#f2e5bc", "selected_bg": "#f2e5bc", "app_bar": "#fbf1c7",
                            "timeline": "#fbf1c7", "field": "#ffffff", "control_fill": "#ffffff", "text": "#282828",
                            "form_ink": "#282828"},
                 "icon_palette": {"ink": "#282828"}}]}),
        'classic-95': (pal('Classic 95', 'light', 70, '#c0c0c0', '#b4b4b4', '#000080', '#ffffff', '#808080', '#000000',
                           '#303030', '#000080', '#aa0000', '#7a4f00', '#006400', ('#008080', '#008080'),
                           app_bar='#000080', on_accent='#ffffff'),
                       "A grey desktop of the mid-1990s, drawn from memory of its plain palette.",
                       {"requires": 3, "radii": [3, 3, 4, 4, 3], "borders": None, "bevel": True,
                        "options": [{"id": "accent", "type": "accent", "swatches": ["own", "#800080", "#006666", "#585800"],
                                     "custom": False}]}),
        '1-bit': (pal('1-bit', 'light', 75, '#ffffff', '#ffffff', '#ffffff', '#ffffff', '#000000', '#000000', '#000000',
                      '#000000', '#000000', '#000000', '#000000', ('#ffffff', '#ffffff'), on_accent='#ffffff',
                      soft='#000000', selected_ink='#ffffff'),
                  "Black on white, one bit per pixel.",
                  {"requires": 3, "radii": [0, 0, 0, 0, 0], "borders": None, "one_bit": True,
                   "options": [{"id": "accent", "type": "none"}]}),
        '1-bit-dark': (pal('1-bit Dark', 'dark', 76, '#000000', '#000000', '#000000', '#000000', '#ffffff', '#ffffff',
                           '#ffffff', '#ffffff', '#ffffff', '#ffffff', '#ffffff', ('#000000', '#000000'),
                           on_accent='#000000', soft='#ffffff', selected_ink='#000000'),
                       "White on black, one bit per pixel.",
                       {"requires": 3, "radii": [0, 0, 0, 0, 0], "borders": None, "one_bit": True,
                        "options": [{"id": "accent", "type": "none"}]}),
        'platinum-9': (pal('Platinum 9', 'light', 80, '#dddddd', '#cccccc', '#eeeeee', '#ffffff', '#999999', '#000000',
                           '#3a3a3a', '#3333aa', '#aa1111', '#7a4f00', '#1f6b1f', ('#c9c9d6', '#b8b8c8')),
                       "A light grey desktop of the late 1990s, drawn from memory of its plain palette.",
                       {"requires": 3, "radii": [0, 0, 0, 0, 0],
                        "options": [{"id": "accent", "type": "accent", "swatches": ["own", "#5555bb", "#2a7a55", "#b04a1a"],
                                     "custom": False}]}),
        'cupertino': (pal('Cupertino', 'light', 90, '#f5f5f7', '#ececf0', '#e5e5ea', '#ffffff', '#d1d1d6', '#262628',
                          '#58585d', '#007aff', '#d70015', '#a05a00', '#248a3d', ('#f2f2f7', '#e5e5ea'),
                          icons={'ink': '#262628', 'solid': ['#dbe9fe', '#81b3fa', '#1875eb']}),
                      "Colours after the public system palette of a well-known desktop.",
                      {"radii": [6, 8, 12, 16, 8]}),
        'green-phosphor': (pal('Green Phosphor', 'dark', 100, '#000000', '#021a02', '#000000', '#000000', '#0f5a0f',
                               '#33ff33', '#22c422', '#33ff33', '#ff5555', '#d5ff33', '#33ff33', ('#000000', '#000000'),
                               on_accent='#000000'),
                           "Green on black, as a phosphor terminal glows.",
                           {"requires": 3, "radii": [0, 0, 0, 0, 0], "options": [{"id": "accent", "type": "none"}]}),
        'amber-phosphor': (pal('Amber Phosphor', 'dark', 110, '#000000', '#1a1000', '#000000', '#000000', '#5a3d00',
                               '#ffb000', '#cc8d00', '#ffb000', '#ff5f3f', '#ffd36b', '#ffb000', ('#000000', '#000000'),
                               on_accent='#000000'),
                           "Amber on black, as a phosphor terminal glows.",
                           {"requires": 3, "radii": [0, 0, 0, 0, 0], "options": [{"id": "accent", "type": "none"}]}),
        'blueprint': (pal('Blueprint', 'dark', 120, '#0d2a4d', '#123461', '#0a2140', '#0a2140', '#2f5e95', '#e6f0ff',
                          '#a9c4e8', '#7fc4ff', '#ff8a80', '#ffd166', '#8be0a4', ('#0f3160', '#0a2140')),
                      "White lines on the blue of a drawing-office print.",
                      {"radii": [4, 6, 8, 10, 6], "borders": None}),
        'one-dark': (pal('One Dark', 'dark', 130, '#282c34', '#2f343e', '#21252b', '#21252b', '#3e4451', '#d7dae0',
                         '#9da5b4', '#61afef', '#e06c75', '#e5c07b', '#98c379', ('#282c34', '#21252b'), guide='#56b6c2',
                         mesh='#98c379', form='#c678dd'),
                     "Colours from the published One Dark palette.", {}),
        'tokyo-night': (pal('Tokyo Night', 'dark', 140, '#1a1b26', '#24283b', '#16161e', '#16161e', '#292e42', '#c0caf5',
                            '#a9b1d6', '#7aa2f7', '#f7768e', '#e0af68', '#9ece6a', ('#1a1b26', '#16161e'),
                            guide='#7dcfff', form='#bb9af7'),
                        "Colours from the published Tokyo Night palette by enkia.", {}),
        'solarized-light': (pal('Solarized Light', 'light', 150, '#fdf6e3', '#eee8d5', '#eee8d5', '#fdf6e3', '#d9d2bf',
                                '#073642', '#586e75', '#268bd2', '#dc322f', '#b58900', '#859900', ('#eee8d5', '#e4ddc8'),
                                guide='#2aa198', form='#6c71c4'),
                            "Colours from the published Solarized palette by Ethan Schoonover.", {}),
        'solarized-dark': (pal('Solarized Dark', 'dark', 155, '#002b36', '#073642', '#00212b', '#00212b', '#0f4654',
                               '#eee8d5', '#93a1a1', '#268bd2', '#dc322f', '#b58900', '#859900', ('#002b36', '#00212b'),
                               guide='#2aa198', form='#6c71c4'),
                           "Colours from the published Solarized palette by Ethan Schoonover.",
                           {"radii": [4, 6, 8, 10, 6], "borders": {}}),
        'nord': (pal('Nord', 'dark', 160, '#2e3440', '#3b4252', '#272c36', '#272c36', '#434c5e', '#eceff4', '#d8dee9',
                     '#88c0d0', '#bf616a', '#ebcb8b', '#a3be8c', ('#2e3440', '#272c36'), guide='#81a1c1',
                     form='#b48ead'),
                 "Colours from the published Nord palette by Arctic Ice Studio.", {}),
        'high-contrast': (pal('High Contrast', 'dark', 170, '#000000', '#000000', '#000000', '#000000', '#ffffff',
                              '#ffffff', '#ffffff', '#ffff00', '#ff6b6b', '#ffff00', '#66ff66', ('#000000', '#000000'),
                              on_accent='#000000', soft='#333300', selected_ink='#ffffff'),
                          "White on black with the strongest signal colours, for the greatest contrast.",
                          {"requires": 3,
                           "options": [{"id": "accent", "type": "accent", "swatches": ["own", "#ffff00", "#00ffff", "#66ff66"],
                                        "custom": False, "floors": {"text": 7, "mark": 4.5}}]}),
        'graphite': (pal('Graphite', 'dark', 180, '#2b2b2b', '#333333', '#222222', '#222222', '#444444', '#e0e0e0',
                         '#ababab', '#8ab4f8', '#f28b82', '#fdd663', '#81c995', ('#2b2b2b', '#222222')),
                     "Neutral greys with a soft blue, drawn for the framework.", {}),
        'nosferatu': (pal('Nosferatu', 'dark', 190, '#282a36', '#303341', '#21222c', '#21222c', '#44475a', '#f8f8f2',
                          '#bcc2d9', '#bd93f9', '#ff5555', '#f1fa8c', '#50fa7b', ('#282a36', '#21222c'),
                          guide='#8be9fd', form='#ff79c6'),
                      "Colours after the widely shared Dracula palette.", {}),
        'catppuccin-mocha': (pal('Catppuccin Mocha', 'dark', 200, '#1e1e2e', '#313244', '#181825', '#181825', '#45475a',
                                 '#cdd6f4', '#a6adc8', '#89b4fa', '#f38ba8', '#f9e2af', '#a6e3a1', ('#1e1e2e', '#11111b'),
                                 guide='#94e2d5', form='#cba6f7'),
                             "Colours from the published Catppuccin palette, flavour Mocha.", {}),
        'clay': (pal('Clay', 'light', 230, '#f3ede6', '#e9e0d6', '#e0d5c8', '#fbf8f4', '#d4c6b6', '#3b2f2a', '#5e4f46',
                     '#a44c26', '#a3261b', '#8a5300', '#3f6b2e', ('#ece4da', '#e0d5c8')),
                 "Warm earth colours, drawn for the framework.", {"radii": [6, 9, 13, 18, 9], "borders": None}),
        'clay-dark': (pal('Clay Dark', 'dark', 240, '#2a2220', '#342a27', '#221b19', '#221b19', '#4a3c37', '#efe5dc',
                          '#c4b3a6', '#e08a5c', '#f07a6a', '#e8b85c', '#9cc48a', ('#2a2220', '#221b19')),
                      "Warm earth colours, drawn for the framework.", {"radii": [6, 9, 13, 18, 9], "borders": None}),
        'cga': (pal('CGA', 'dark', 250, '#000000', '#0000aa', '#000000', '#000000', '#555555', '#ffffff', '#aaaaaa',
                    '#55ffff', '#ff5555', '#ffff55', '#55ff55', ('#000000', '#0000aa'), on_accent='#000000',
                    guide='#ff55ff', form='#ff55ff'),
                "The sixteen colours of the IBM Color Graphics Adapter.",
                {"requires": 3, "radii": [0, 0, 0, 0, 0], "options": [{"id": "accent", "type": "none"}]}),
    }
    onyx = pal('Onyx', 'dark', 260, '#16181b', '#1d2024', '#101214', '#101214', '#2a2e34', '#e6e9ec', '#9aa3ad',
               '#4da7ff', '#ff6b6b', '#ffb166', '#4fd681', ('#1b1e22', '#0f1113'))
    tabs = {}
    for tab, tint in (("MODEL", '#4da7ff'), ("SURFACE", '#4fd681'), ("MESH", '#ffb166'), ("FORM", '#c79bff'),
                      ("SHEET METAL", '#7fd3d3'), ("RENDER", '#ff8fb1'), ("SKETCH", '#ffd166')):
        tabs[tab] = {"viewport_top": mix('#1b1e22', tint, 0.08), "viewport_bottom": mix('#0f1113', tint, 0.05),
                     "panel": mix('#16181b', tint, 0.05)}
    docs['onyx'] = (onyx, "A near-black workshop palette, drawn for the framework.", {
        "requires": 3, "radii": [3, 6, 8, 10, 4],
        "borders": {"primary_inset": {"width": 0.5, "gap": 1, "color": "#dce2e70e"}},
        "options": [
            {"id": "opacity", "type": "range", "default": 80, "min": 60, "max": 100, "label": {"en": "Panel opacity"}},
            {"id": "blur", "type": "range", "default": 60, "max": 60},
            {"id": "tab_colours", "type": "bool", "default": False, "label": {"en": "Tab colours"}},
            {"id": "tab_fade_ms", "type": "range", "default": 240},
            {"id": "accent", "type": "accent",
             "swatches": ["#4da7ff", "#4fd681", "#ffb166", "own",
                          {"colour": "#c8cdd3", "colors": {"accent_soft": "#2a2e34", "selected_bg": "#2a2e34",
                                                           "selected_ink": "#e6e9ec"}},
                          {"colour": "#8c949e", "colors": {"accent_soft": "#23272c", "selected_bg": "#23272c",
                                                           "selected_ink": "#e6e9ec"}}],
             "custom": {"vividness": [0, 35]}, "default": 0},
            {"id": "contrast", "type": "choice", "default": "soft", "label": {"en": "Contrast"},
             "values": [{"id": "soft", "label": {"en": "Soft"}}, {"id": "defined", "label": {"en": "Defined"}}]},
            {"id": "brightness", "type": "range", "min": 60, "max": 120, "step": 1, "default": 100, "unit": "%",
             "effect": "surface_brightness", "label": {"en": "Surface brightness"}}],
        "overlays": [{"when": {"opt": "contrast", "eq": "defined"},
                      "colors": {"panel": "#0f1113", "dialog_bg": "#0f1113", "dialog_body": "#0f1113",
                                 "toolbar": "#0f1113", "viewport_bottom": "#0a0b0c", "panel_header": "#262a30",
                                 "dialog_footer": "#262a30", "control_fill": "#23272c", "control_border": "#59616b",
                                 "border": "#3a4048", "text": "#f4f6f8", "form_ink": "#f4f6f8", "text_dim": "#b3bbc4",
                                 "form_dim": "#b3bbc4"}}],
        "tabs": tabs})
    for key, (p, provenance, s) in docs.items():
        structure = dict(s)
        if structure.get('borders', 0) is None:
            structure['borders'] = lines(p, bevel=structure.pop('bevel', False))
        structure.pop('bevel', None)
        write(key, document(key, p, provenance, structure))


classic_others()
shared()

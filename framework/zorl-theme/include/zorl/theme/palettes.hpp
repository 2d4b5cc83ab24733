// The built-in light and dark colours of the tokens record, as one table: the record's
// members, the theme colour keys and both default sets are all generated from it, so
// they cannot drift apart. Values are written unmultiplied as 0xRRGGBBAA; the record
// stores them premultiplied.
//
// Each group is a list of X(member, light, dark) in declared order. Every colour outside
// the fixed group is keyed: a theme may set it under the member's own name.
#pragma once

// Feeds each colour to a macro X that the includer defines, so one list can yield declarations,
// keys or values. `Tokens` expands the five groups with an X that ignores both values and emits
// `Color name;`; entries have no separator, so X must supply its own. This group stands apart from
// the next because the record places `borders` and `chosen` between them. The text is
// unmultiplied: 0x808ca099 has alpha 153, and `from_rgba` turns it into 77, 84, 96, 153. Keep `//`
// notes out of the lists, since the trailing backslash would pull the following entries into the
// comment.
#define ZORL_THEME_NAV_COLORS(X) \
  X(nav_hover, 0xe9edf2ffu, 0x3a4150ffu) \
  X(nav_press, 0xdce2eaffu, 0x464e60ffu) \
  X(nav_dim, 0x8895a7ffu, 0x7c879affu) \
  X(nav_viewport, 0xeef1f5ffu, 0x262b35ffu) \
  X(nav_tip, 0x1b2430ffu, 0xeef1f5ffu) \
  X(nav_tip_ink, 0xffffffffu, 0x1b2430ffu) \
  X(nav_tip_key_border, 0x808ca099u, 0x808ca099u) \
  X(nav_field, 0xffffffffu, 0x2f343effu)

// `form_primary` and `form_primary_fill` start with equal values but are separate keys, so a theme
// that sets one leaves the other at its default. `form_ink` reaches beyond forms: `ink_on_fill`,
// `ink_on` and `Chosen::neutral` use it as a candidate ink, so changing it can alter their
// results.
#define ZORL_THEME_FORM_COLORS(X) \
  X(form_ink, 0x1b2430ffu, 0xdee2e8ffu) \
  X(form_dim, 0x4a5868ffu, 0xb4bbc8ffu) \
  X(form_primary, 0x236eadffu, 0x3a88eeffu) \
  X(form_primary_fill, 0x236eadffu, 0x3a88eeffu) \
  X(form_error, 0xa1342cffu, 0xf06460ffu) \
  X(form_error_fill, 0xfcefedffu, 0x6e3236ffu) \
  X(form_success, 0x276b2cffu, 0x8fdb9affu) \
  X(form_success_fill, 0xe5f2e6ffu, 0x2c4a33ffu)

// Names must be unique across all groups because they become members of one struct; the ramp ink
// here is `form_tab_ink` since `form_ink` is already taken above. A translucent white such as
// 0xffffff1c is stored as 28 in all four channels, so a larger alpha gives a stronger wash.
#define ZORL_THEME_REST_COLORS(X) \
  X(app_bar, 0x343840ffu, 0x1c1f26ffu) \
  X(app_bar_separator, 0x8891a0ffu, 0x8891a0ffu) \
  X(toolbar, 0xf6f7f9ffu, 0x272b34ffu) \
  X(panel, 0xfafbfcffu, 0x272b34ffu) \
  X(panel_header, 0xeceef2ffu, 0x2f343effu) \
  X(border, 0xd0d4dcffu, 0x3f4552ffu) \
  X(text, 0x262a32ffu, 0xdee2e8ffu) \
  X(text_dim, 0x6e7480ffu, 0x949ba8ffu) \
  X(accent, 0x2678daffu, 0x3a88eeffu) \
  X(accent_soft, 0xd6e6faffu, 0x2a466effu) \
  X(sketch_accent, 0x057f45ffu, 0x128d45ffu) \
  X(sketch_ink, 0x057f45ffu, 0x46be78ffu) \
  X(sketch_soft, 0xedf7f1ffu, 0x1f3b2bffu) \
  X(surface_fill, 0xa45000ffu, 0xb26a14ffu) \
  X(surface_ink, 0xa45000ffu, 0xe0914affu) \
  X(surface_soft, 0xfbebd8ffu, 0x45331effu) \
  X(mesh_fill, 0xe0b200ffu, 0xc6a800ffu) \
  X(mesh_ink, 0x8a6d00ffu, 0xd4b726ffu) \
  X(mesh_soft, 0xfff8dcffu, 0x41391affu) \
  X(form_fill, 0x7349cdffu, 0x8a6fccffu) \
  X(form_tab_ink, 0x7349cdffu, 0xb39beeffu) \
  X(form_soft, 0xeee8faffu, 0x372f4fffu) \
  X(sheet_fill, 0x1e6f96ffu, 0x2a7fa8ffu) \
  X(sheet_ink, 0x1e6f96ffu, 0x4fb3d9ffu) \
  X(sheet_soft, 0xe1f0f7ffu, 0x1f3a47ffu) \
  X(render_fill, 0xa8326effu, 0xc8588fffu) \
  X(render_ink, 0xa8326effu, 0xe074aeffu) \
  X(render_soft, 0xf8e6efffu, 0x402336ffu) \
  X(tab_on_fill_dark, 0x000000ffu, 0x000000ffu) \
  X(on_accent, 0xffffffffu, 0xffffffffu) \
  X(agent_ok, 0x4cc27affu, 0x4cc27affu) \
  X(agent_busy, 0x6cb4f0ffu, 0x6cb4f0ffu) \
  X(error, 0xd63636ffu, 0xf06460ffu) \
  X(warning, 0xde961effu, 0xecaa46ffu) \
  X(icon, 0x464e5cffu, 0xd0d6e2ffu) \
  X(timeline, 0xe8ebf0ffu, 0x21252dffu) \
  X(hover, 0xe2eaf6ffu, 0x363d4affu) \
  X(viewport_top, 0xf0f3f7ffu, 0x2e3440ffu) \
  X(viewport_bottom, 0xcbd2ddffu, 0x2e3440ffu) \
  X(dialog_bg, 0xfafbfcffu, 0x272b34ffu) \
  X(dialog_border, 0xd5dbe3ffu, 0x3f4552ffu) \
  X(chip, 0x2678daffu, 0x3b65a8ffu) \
  X(overlay, 0xffffffebu, 0x22262ef0u) \
  X(app_bar_text, 0xe6eaf2ffu, 0xe6eaf2ffu) \
  X(app_bar_hover, 0xffffff1cu, 0xffffff1cu) \
  X(app_bar_hover_subtle, 0xffffff12u, 0xffffff12u) \
  X(app_bar_hover_button, 0xffffff1eu, 0xffffff1eu) \
  X(app_bar_hover_strong, 0xffffff28u, 0xffffff28u) \
  X(app_bar_tab_active, 0x353b47ffu, 0x353b47ffu) \
  X(dialog_body, 0xffffffffu, 0x272b34ffu) \
  X(dialog_footer, 0xf4f6f9ffu, 0x2f343effu) \
  X(dialog_rule, 0xe6eaf0ffu, 0x353b47ffu) \
  X(control_fill, 0xffffffffu, 0x1c1f26ffu) \
  X(control_border, 0xc3cbd6ffu, 0x4a5262ffu) \
  X(dialog_label, 0x3a4656ffu, 0xdee2e8ffu) \
  X(selected_ink, 0x1a507fffu, 0x9cc7f5ffu) \
  X(selected_bg, 0xe8f1faffu, 0x2a466effu) \
  X(card_fill, 0xffffff99u, 0xffffff0eu)

// Entries here become record members but stay out of the keyed list, so moving one to another
// group would let themes set it and change the count of 78 keys. `fixed_03` and `fixed_04` must
// stay white and black in both columns, because `marker_ink` and `marker_shadow` return them for
// every theme.
#define ZORL_THEME_FIXED_COLORS(X) \
  X(fixed_01, 0xf7f8faffu, 0x1c1f26ffu) \
  X(fixed_02, 0x6f7c8fffu, 0xa3aec2ffu) \
  X(fixed_03, 0xffffffffu, 0xffffffffu) \
  X(fixed_04, 0x000000ffu, 0x000000ffu) \
  X(fixed_05, 0xffffffffu, 0x6b7790ffu) \
  X(fixed_06, 0xe4e9f0ffu, 0x515b72ffu) \
  X(fixed_07, 0xc9d2deffu, 0x394256ffu) \
  X(fixed_08, 0xffffffffu, 0x2f343effu) \
  X(fixed_09, 0xffffffffu, 0xffffffffu) \
  X(fixed_10, 0x000000ffu, 0x000000ffu) \
  X(fixed_11, 0x236eadffu, 0x8cbef5ffu) \
  X(fixed_12, 0x8a5300ffu, 0xe8c24affu) \
  X(fixed_13, 0xd64545ffu, 0xf27a7affu) \
  X(fixed_14, 0x2e9e5bffu, 0x62d48effu) \
  X(fixed_15, 0x2f6fd0ffu, 0x6ca8f7ffu) \
  X(fixed_16, 0x2f7d5bffu, 0x7fd1aeffu) \
  X(fixed_17, 0xc98a00ffu, 0xe8c24affu) \
  X(fixed_18, 0xb84a00ffu, 0xf0a27affu) \
  X(fixed_19, 0xeef1f5ffu, 0x2f343effu) \
  X(fixed_20, 0xb74a00ffu, 0xf0a27affu) \
  X(fixed_21, 0xfbebddffu, 0x4a3326ffu) \
  X(fixed_22, 0xffffffffu, 0x0f1620ffu) \
  X(fixed_23, 0x276b2cffu, 0x7fd1aeffu) \
  X(fixed_24, 0xe5f2e6ffu, 0x1f3a31ffu) \
  X(fixed_25, 0x8a94a3ffu, 0x8a94a3ffu)

// Kept separate from the earlier keyed groups because the fixed colours sit between them in the
// record; the keyed list skips those and joins this group straight to the previous keyed one.
// These four bring the keys to 78 (8 + 8 + 58 + 4). `field` is the ground for typed text when the
// theme has a bevel; otherwise `control_fill` is.
#define ZORL_THEME_TAIL_COLORS(X) \
  X(timeline_item, 0xffffffffu, 0x343a46ffu) \
  X(timeline_item_error, 0xfadcdcffu, 0x6e3236ffu) \
  X(timeline_marker, 0x464c58ffu, 0xaab2c0ffu) \
  X(field, 0xffffffffu, 0x1e2229ffu)

// Every colour member in declared order, keyed or not.
#define ZORL_THEME_ALL_COLORS(X) \
  ZORL_THEME_NAV_COLORS(X) ZORL_THEME_FORM_COLORS(X) ZORL_THEME_REST_COLORS(X) \
  ZORL_THEME_FIXED_COLORS(X) ZORL_THEME_TAIL_COLORS(X)

// The colour members a theme may set (all but the fixed group), in declared order.
#define ZORL_THEME_KEYED_COLORS(X) \
  ZORL_THEME_NAV_COLORS(X) ZORL_THEME_FORM_COLORS(X) ZORL_THEME_REST_COLORS(X) ZORL_THEME_TAIL_COLORS(X)

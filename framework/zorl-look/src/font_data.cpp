// The interface fonts' bytes, taken into the program by the assembler so that no source
// file carries them. The build makes the files (TrueType from the npm packages) and names
// their folder.
#ifndef ZORL_LOOK_FONT_DIR
#error "the build names the folder of the interface fonts"
#endif
#ifndef ZORL_LOOK_ICON_FONT
#error "the build names the icon font"
#endif
#ifndef ZORL_LOOK_FONT_STAMP_HEADER
#error "the build names the fonts' checksum header"
#endif

// The checksums of what is embedded, so that the compiler cache sees a changed font.
#include ZORL_LOOK_FONT_STAMP_HEADER
[[maybe_unused]] static const char zorl_look_font_stamp[] = ZORL_LOOK_FONT_STAMP ZORL_LOOK_ICON_FONT_SHA;

#define ZORL_LOOK_EMBED(name, path)                               \
  __asm__(".pushsection .rodata.zorl_look_" #name ",\"a\",@progbits\n" \
          ".balign 16\n"                                          \
          ".globl zorl_look_" #name "_begin\n"                    \
          ".hidden zorl_look_" #name "_begin\n"                   \
          "zorl_look_" #name "_begin:\n"                          \
          ".incbin \"" path "\"\n"                                \
          ".globl zorl_look_" #name "_end\n"                      \
          ".hidden zorl_look_" #name "_end\n"                     \
          "zorl_look_" #name "_end:\n"                            \
          ".byte 0\n"                                             \
          ".popsection\n");

ZORL_LOOK_EMBED(sans_400, ZORL_LOOK_FONT_DIR "/plex-sans-400.ttf")
ZORL_LOOK_EMBED(sans_500, ZORL_LOOK_FONT_DIR "/plex-sans-500.ttf")
ZORL_LOOK_EMBED(sans_600, ZORL_LOOK_FONT_DIR "/plex-sans-600.ttf")
ZORL_LOOK_EMBED(sans_700, ZORL_LOOK_FONT_DIR "/plex-sans-700.ttf")
ZORL_LOOK_EMBED(mono_400, ZORL_LOOK_FONT_DIR "/plex-mono-400.ttf")
ZORL_LOOK_EMBED(symbols, ZORL_LOOK_FONT_DIR "/symbols.ttf")
ZORL_LOOK_EMBED(icons, ZORL_LOOK_ICON_FONT)

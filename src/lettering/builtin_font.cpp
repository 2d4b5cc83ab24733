// The built-in outline font's bytes, taken into the program by the assembler so that
// no source file carries them. The font file's path comes from the build.
#ifndef TAVELO_BUILTIN_FONT_PATH
#error "the build names the built-in font file"
#endif

__asm__(".pushsection .rodata.tavelo_builtin_font,\"a\",@progbits\n"
        ".balign 16\n"
        ".globl tavelo_builtin_font_begin\n"
        ".hidden tavelo_builtin_font_begin\n"
        "tavelo_builtin_font_begin:\n"
        ".incbin \"" TAVELO_BUILTIN_FONT_PATH "\"\n"
        ".globl tavelo_builtin_font_end\n"
        ".hidden tavelo_builtin_font_end\n"
        "tavelo_builtin_font_end:\n"
        ".byte 0\n"
        ".popsection\n");

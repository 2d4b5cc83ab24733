// The icon's PNG bytes, taken into the program by the assembler; the path comes from the build.
#ifndef TAVELO_ICON_PATH
#error "the build names the icon file"
#endif

__asm__(".pushsection .rodata.tavelo_icon,\"a\",@progbits\n"
        ".balign 16\n"
        ".globl tavelo_icon_begin\n"
        ".hidden tavelo_icon_begin\n"
        "tavelo_icon_begin:\n"
        ".incbin \"" TAVELO_ICON_PATH "\"\n"
        ".globl tavelo_icon_end\n"
        ".hidden tavelo_icon_end\n"
        "tavelo_icon_end:\n"
        ".byte 0\n"
        ".popsection\n");

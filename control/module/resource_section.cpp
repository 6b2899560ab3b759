// The resource bundle (type library, interface records, toolbox bitmap, version entry), made at
// build time from the class description and carried in a section of its own, where the
// platform reads it from the file without loading the library.
#ifndef SCRIVET_RESOURCE_BUNDLE
#error "SCRIVET_RESOURCE_BUNDLE names the bundle to embed"
#endif

__asm__(
    ".pushsection .scrivet.resources, \"a\", @progbits\n"
    ".balign 16\n"
    ".incbin \"" SCRIVET_RESOURCE_BUNDLE
    "\"\n"
    ".popsection\n");

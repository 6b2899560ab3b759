"""Scrivet: the caption control from Python.

    import scrivet
    png = scrivet.render("<w=7>Hello <i>world", rotate=450, fore_color="#FF8000")

    control = scrivet.Control()
    control.caption = "<w=7>Hello"
    control.save("hello.webp")

The control is created through the platform's registry ($SCRIVET_REGISTRY, else the user's, then
the system's): register its library first with scrivet-register.
"""

from ._capi import PlatformError, ffi, lib
from ._control import BorderStyle, CaptionError, Control, Message, render

__all__ = ["BorderStyle", "CaptionError", "Control", "Message", "PlatformError", "render"]

__version__: str = ffi.string(lib.scrivet_version()).decode("ascii")

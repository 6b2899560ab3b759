"""The C API (libscrivet-c.so) through cffi, loaded as a library at run time.

cffi's ABI mode reads the header's declarations and calls the library without a compiler or
Python's headers: the package is plain Python and works with any build of the library that
exports these functions.
"""

from __future__ import annotations

import os
from typing import Any, NoReturn

import cffi

from . import _library
from ._declarations import DECLARATIONS

# How the library's last error begins for a property the control does not have.
UNKNOWN_PROPERTY = "unknown property "

ffi = cffi.FFI()
ffi.cdef(DECLARATIONS)


def _load() -> Any:
    here = os.path.dirname(os.path.abspath(__file__))
    beside = os.path.normpath(os.path.join(here, _library.RELATIVE_PATH))
    # The library of the build or prefix this package belongs to, else the loader's own search.
    return ffi.dlopen(beside if os.path.exists(beside) else _library.SONAME)


lib: Any = _load()

OK: int = lib.SCRIVET_OK
FAILED: int = lib.SCRIVET_FAILED
BAD_VALUE: int = lib.SCRIVET_BAD_VALUE
REPORTED_ERROR: int = lib.SCRIVET_REPORTED_ERROR
NO_TRIM: int = lib.SCRIVET_NO_TRIM


class PlatformError(RuntimeError):
    """The control cannot be created (none is registered, its library is missing or foreign), a
    file cannot be read or written, or a call came from another thread than the first control's.
    The message is the platform's reason."""


def last_error() -> str:
    return ffi.string(lib.scrivet_last_error()).decode("utf-8", "replace")


def fail(status: int) -> NoReturn:
    """Raises what a status other than 0 and 3 means in Python."""
    reason = last_error()
    if status == BAD_VALUE:
        if reason.startswith(UNKNOWN_PROPERTY):
            raise AttributeError(reason)
        raise ValueError(reason)
    raise PlatformError(reason)


def check(status: int) -> int:
    """The status when it is 0 or 3 (the control ran); raises for any other."""
    if status not in (OK, REPORTED_ERROR):
        fail(status)
    return status


def utf8(text: str, what: str) -> bytes:
    if "\0" in text:
        raise ValueError(f"{what} cannot hold U+0000")
    return text.encode("utf-8")  # a lone surrogate raises UnicodeEncodeError, a ValueError


def taken(pointer: Any, size: int) -> bytes:
    """The bytes the library handed back, copied, and the library's copy freed."""
    try:
        return bytes(ffi.buffer(pointer, size))
    finally:
        lib.scrivet_free(pointer)

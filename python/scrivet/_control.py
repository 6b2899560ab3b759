"""The control from Python: Control, render, and the errors they raise."""

from __future__ import annotations

import enum
import json
import os
from dataclasses import dataclass
from typing import Any, Callable, Generic, List, Optional, Type, TypeVar, Union, overload

from . import _capi
from ._capi import PlatformError, ffi, lib

__all__ = [
    "BorderStyle",
    "CaptionError",
    "Control",
    "Message",
    "PlatformError",
    "render",
]

PathLike = Union[str, "os.PathLike[str]"]


class BorderStyle(enum.IntEnum):
    """The control's border."""

    NONE = 0
    FIXED_SINGLE = 1


@dataclass(frozen=True)
class Message:
    """A message box the control showed: its text, the platform's reason when it knows one
    ("Type mismatch (13)"), and the character of the caption (from 1, at the tag's "<") that
    caused it, when a place in the caption did: caption[at - 1] is that "<"."""

    text: str
    cause: Optional[str] = None
    at: Optional[int] = None


class CaptionError(Exception):
    """The control ran and reported an error. `messages` are what it showed; `data` is the
    picture as the control left it (render), or None."""

    def __init__(self, messages: List[Message], data: Optional[bytes] = None) -> None:
        super().__init__(messages[0].text if messages else "the control reported an error")
        self.messages = messages
        self.data = data


T = TypeVar("T")


def _text_of(value: Any) -> str:
    """A value in the forms of scrivet-render's --set."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, enum.Enum):
        return str(int(value.value))
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    if isinstance(value, str):
        return value
    raise ValueError(f"a property takes text, a number or true/false, not {type(value).__name__}")


def _border_style(text: str) -> Union[BorderStyle, int]:
    number = int(text)
    try:
        return BorderStyle(number)
    except ValueError:
        return number


def _boolean(text: str) -> bool:
    return text == "true"


@dataclass(frozen=True)
class _Property:
    """One of the control's properties: its snake-case name, the control's own name, what a read
    gives in Python, and the forms a write takes, for the documentation."""

    name: str
    control_name: str
    read: Callable[[str], Any]
    forms: str


# The control's nine properties, as its type information gives them (a test compares the two).
PROPERTIES = (
    _Property("caption", "Caption", str, "text: the caption mark-up"),
    _Property("draw_x", "DrawX", int, "a whole number: the pen's starting X, twips"),
    _Property("draw_y", "DrawY", int, "a whole number: the pen's starting Y, twips"),
    _Property("back_color", "BackColor", int,
              "a colour: a number 0xBBGGRR (blue, green, red) or text '#RRGGBB'"),
    _Property("fore_color", "ForeColor", int,
              "a colour: a number 0xBBGGRR (blue, green, red) or text '#RRGGBB'"),
    _Property("rotate", "Rotate", int,
              "a whole number, -32768 to 32767: tenths of a degree, counter-clockwise"),
    _Property("border_style", "BorderStyle", _border_style,
              "BorderStyle.NONE or FIXED_SINGLE, 0 or 1, or 'none' or 'fixed_single'"),
    _Property("wrap_text", "WrapText", _boolean, "True or False: wrap at the right edge"),
    _Property("picture", "Picture", str, "a path: the background picture"),
)
_BY_NAME = {p.name: p for p in PROPERTIES}


def _control_name(name: str) -> bytes:
    """A keyword's property: its snake-case name, or the control's own name in any case."""
    known = _BY_NAME.get(name)
    return _capi.utf8(known.control_name if known else name.replace("_", ""), "a property name")


def _messages(handle: Any) -> List[Message]:
    out = ffi.new("char**")
    _capi.check(lib.scrivet_messages(handle, out))
    try:
        text = ffi.string(out[0])
    finally:
        lib.scrivet_free(out[0])
    return [
        Message(m["text"], m.get("cause"), m.get("at")) for m in json.loads(text.decode("utf-8"))
    ]


def _margin(trim: Optional[int]) -> int:
    return _capi.NO_TRIM if trim is None else int(trim)


def _encode(handle: Any, format: str, scale: float, trim: Optional[int],
            transparent: bool) -> bytes:
    data = ffi.new("unsigned char**")
    size = ffi.new("size_t*")
    _capi.check(lib.scrivet_encode(handle, _capi.utf8(format, "the format"), float(scale),
                                   _margin(trim), 1 if transparent else 0, data, size))
    return _capi.taken(data[0], size[0])


def _check_errors(errors: str) -> None:
    if errors not in ("raise", "keep"):
        raise ValueError(f"errors is 'raise' or 'keep', not {errors!r}")


def render(caption: str, *, format: str = "png", scale: float = 1, trim: Optional[int] = None,
           transparent: bool = False, errors: str = "raise", name: str = "Scrivet1",
           **properties: Any) -> bytes:
    """The picture of a caption, as `scrivet-render --set P=V... --set Caption=CAPTION --out`
    writes it: a fresh control, the properties written in the order given, then the caption.

    format: "png", "jpg" or "jpeg", "bmp", "webp", "svg" or "pdf".
    scale: the picture at that many times the control's 320 x 240 pixels (0.25 to 8), the
        layout the same.
    trim: cut the picture to the box of what the caption painted, plus that many pixels on
        each side (PlatformError when it painted nothing).
    transparent: the background transparent and the text's anti-aliasing as alpha (PNG, WebP,
        SVG and PDF; ValueError for JPEG and BMP).
    errors: "raise" raises CaptionError, whose .data is the picture, when the control reported
        an error; "keep" returns the picture all the same.
    name: the control's Name, which its messages show.

    Raises ValueError for a value a property does not take, AttributeError for a property the
    control does not have, and PlatformError when no control is registered or a file cannot be
    read.

    Properties, by snake-case name:
    """
    _check_errors(errors)
    handle_out = ffi.new("scrivet_control**")
    _capi.check(lib.scrivet_new(ffi.NULL, _capi.utf8(name, "the name"), handle_out))
    handle = handle_out[0]
    try:
        reported = False
        for key, value in properties.items():
            status = lib.scrivet_set(handle, _control_name(key),
                                     _capi.utf8(_text_of(value), "a value"))
            reported |= _capi.check(status) == _capi.REPORTED_ERROR
        status = lib.scrivet_set(handle, b"Caption", _capi.utf8(caption, "the caption"))
        reported |= _capi.check(status) == _capi.REPORTED_ERROR
        data = _encode(handle, format, scale, trim, transparent)
        if reported and errors == "raise":
            raise CaptionError(_messages(handle), data)
        return data
    finally:
        lib.scrivet_delete(handle)


render.__doc__ = (render.__doc__ or "") + "".join(
    f"\n    {p.name}: {p.forms}" for p in PROPERTIES if p.name != "caption"
) + "\n"


class _Attribute(Generic[T]):
    """A property of the control as a Python attribute."""

    def __init__(self, prop: _Property) -> None:
        self._property = prop
        self.__doc__ = f"The control's {prop.control_name}: {prop.forms}."

    @overload
    def __get__(self, control: None, owner: Type[Control]) -> _Attribute[T]: ...

    @overload
    def __get__(self, control: Control, owner: Type[Control]) -> T: ...

    def __get__(self, control: Optional[Control], owner: Type[Control]) -> Any:
        if control is None:
            return self
        return self._property.read(control.get(self._property.control_name))

    def __set__(self, control: Control, value: Any) -> None:
        control.set(self._property.control_name, value)


class Control:
    """One control, made through the registry by its programmatic identifier and given a Name.

    Its nine properties are attributes (caption, draw_x, draw_y, back_color, fore_color, rotate,
    border_style, wrap_text, picture); each write repaints as the control does. With
    errors="raise" (the default) a write after which the control reported an error raises
    CaptionError; with "keep" it does not. Either way `messages` keeps what the control showed.
    Every call must come from the thread that made the first control.
    """

    caption: _Attribute[str] = _Attribute(_BY_NAME["caption"])
    draw_x: _Attribute[int] = _Attribute(_BY_NAME["draw_x"])
    draw_y: _Attribute[int] = _Attribute(_BY_NAME["draw_y"])
    back_color: _Attribute[int] = _Attribute(_BY_NAME["back_color"])
    fore_color: _Attribute[int] = _Attribute(_BY_NAME["fore_color"])
    rotate: _Attribute[int] = _Attribute(_BY_NAME["rotate"])
    border_style: _Attribute[Union[BorderStyle, int]] = _Attribute(_BY_NAME["border_style"])
    wrap_text: _Attribute[bool] = _Attribute(_BY_NAME["wrap_text"])
    picture: _Attribute[str] = _Attribute(_BY_NAME["picture"])

    # No attribute of another name: a misspelt property is an AttributeError, not a new field.
    __slots__ = ("_handle", "_errors", "_messages", "__weakref__")

    def __init__(self, name: str = "Scrivet1", *, progid: Optional[str] = None,
                 errors: str = "raise") -> None:
        _check_errors(errors)
        self._errors = errors
        self._messages: List[Message] = []
        out = ffi.new("scrivet_control**")
        _capi.check(lib.scrivet_new(
            ffi.NULL if progid is None else _capi.utf8(progid, "the progid"),
            _capi.utf8(name, "the name"), out))
        self._handle: Any = out[0]

    @classmethod
    def load_form(cls, path: PathLike, name: str = "Scrivet1", **options: Any) -> Control:
        """A new control restored from the form file's control of that Name."""
        control = cls(name, **options)
        control._call(lib.scrivet_load_form, _capi.utf8(os.fspath(path), "the path"))
        return control

    def save_form(self, path: PathLike) -> None:
        """Saves the control to a form file, whole or not at all."""
        self._call(lib.scrivet_save_form, _capi.utf8(os.fspath(path), "the path"))

    def _live(self) -> Any:
        if self._handle is None:
            raise ValueError("the control is closed")
        return self._handle

    def _call(self, function: Callable[..., int], *args: Any) -> None:
        status = _capi.check(function(self._live(), *args))
        if status == _capi.REPORTED_ERROR:
            shown = _messages(self._handle)
            self._messages.extend(shown)
            if self._errors == "raise":
                raise CaptionError(shown)

    def set(self, property: str, value: Any) -> None:
        """Writes a property by its name in any case (snake-case too), in scrivet-render's
        --set forms."""
        self._call(lib.scrivet_set, _control_name(property),
                   _capi.utf8(_text_of(value), "a value"))

    def get(self, property: str) -> str:
        """Reads a property by name as scrivet-render's --get prints it."""
        out = ffi.new("char**")
        length = ffi.new("size_t*")
        _capi.check(lib.scrivet_get(self._live(), _control_name(property), out, length))
        return _capi.taken(out[0], length[0]).decode("utf-8", "replace")

    @property
    def messages(self) -> List[Message]:
        """Every message the control has shown, oldest first."""
        return list(self._messages)

    def encode(self, format: str = "png", *, scale: float = 1, trim: Optional[int] = None,
               transparent: bool = False) -> bytes:
        """The picture the control shows, encoded (see render for the options)."""
        return _encode(self._live(), format, scale, trim, transparent)

    def save(self, path: PathLike, *, format: Optional[str] = None, scale: float = 1,
             trim: Optional[int] = None, transparent: bool = False) -> None:
        """Writes the picture to a file in the format its suffix names (or `format`), whole or
        not at all."""
        name = ffi.NULL if format is None else _capi.utf8(format, "the format")
        self._call(lib.scrivet_write_image, _capi.utf8(os.fspath(path), "the path"), name,
                   float(scale), _margin(trim), 1 if transparent else 0)

    def pixels(self, scale: float = 1, *, trim: Optional[int] = None,
               transparent: bool = False) -> memoryview:
        """The picture as 8-bit red, green, blue and alpha (not premultiplied), with the options
        of encode: a memoryview of shape (height, width, 4), which numpy.asarray takes without a
        copy."""
        rgba = ffi.new("unsigned char**")
        width, height, stride = ffi.new("int*"), ffi.new("int*"), ffi.new("int*")
        _capi.check(lib.scrivet_pixels(self._live(), float(scale), _margin(trim),
                                       1 if transparent else 0, rgba, width, height, stride))
        owned = ffi.gc(rgba[0], lib.scrivet_free)
        view = memoryview(ffi.buffer(owned, height[0] * stride[0]))
        return view.cast("B", (height[0], width[0], 4))

    def image(self, *, scale: float = 1, trim: Optional[int] = None,
              transparent: bool = False) -> Any:
        """The picture as a PIL.Image (RGBA). Needs Pillow."""
        try:
            from PIL import Image
        except ImportError as error:
            raise ImportError("Control.image needs Pillow (python3-pil)") from error
        view = self.pixels(scale, trim=trim, transparent=transparent)
        height, width, _ = view.shape
        return Image.frombuffer("RGBA", (width, height), view, "raw", "RGBA", 0, 1)

    def _repr_png_(self) -> bytes:
        return self.encode("png")

    def close(self) -> None:
        """Releases the control; later calls raise ValueError."""
        if self._handle is not None:
            lib.scrivet_delete(self._handle)
            self._handle = None

    def __enter__(self) -> Control:
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()

"""scrivet.render: the same bytes as scrivet-render, its errors, and what help() tells."""

import pydoc

import pytest

import scrivet

DEMO = "<w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!"
PICTURE = __file__.replace("test_render.py", "data/stripes.png")

# Each row: the caption, render's keywords, and the same as scrivet-render's options.
SAME_AS_THE_TOOL = [
    ("demo", DEMO, {}, []),
    ("turned", "<w=7>Turn<w=4> and <i>turn", {"rotate": 450}, ["--set", "Rotate=450"]),
    ("wrapped in colour",
     "A caption long enough to be wrapped at the right edge of the control, twice over and more",
     {"wrap_text": True, "fore_color": "#FF8000", "border_style": "fixed_single",
      "draw_x": 300, "back_color": 0xE0FFFF},
     ["--set", "WrapText=true", "--set", "ForeColor=#FF8000", "--set", "BorderStyle=fixed_single",
      "--set", "DrawX=300", "--set", "BackColor=14745599"]),
    ("on a picture", "<w=7><t=16777215>On stripes", {"picture": PICTURE},
     ["--set", "Picture=" + PICTURE]),
    ("a mark-up error", "<w=7>Before <z=abc>after", {"errors": "keep"}, []),
    ("twice the size", DEMO, {"scale": 2}, ["--scale", "2"]),
    ("as JPEG", DEMO, {"format": "jpg"}, [], ".jpg"),
    ("as WebP", DEMO, {"format": "webp", "rotate": 900}, ["--set", "Rotate=900"], ".webp"),
    ("as BMP", DEMO, {"format": "bmp"}, [], ".bmp"),
    ("as SVG", DEMO, {"format": "svg", "scale": 1.5}, ["--scale", "1.5"], ".svg"),
    ("as PDF", DEMO, {"format": "pdf"}, [], ".pdf"),
    ("trimmed", DEMO, {"trim": 0}, ["--trim"]),
    ("trimmed with a margin at a scale", "<r=450><w=7>Turned", {"trim": 5, "scale": 2},
     ["--trim=5", "--scale", "2"]),
    ("transparent", DEMO, {"transparent": True, "fore_color": "#FF8000"},
     ["--transparent", "--set", "ForeColor=#FF8000"]),
    ("transparent WebP, trimmed", DEMO, {"format": "webp", "transparent": True, "trim": 3},
     ["--transparent", "--trim=3"], ".webp"),
    ("a CSS colour", DEMO, {"back_color": "rebeccapurple"}, ["--set", "BackColor=rebeccapurple"]),
]


@pytest.mark.parametrize("row", SAME_AS_THE_TOOL, ids=[row[0] for row in SAME_AS_THE_TOOL])
def test_the_same_bytes_as_scrivet_render(row, render_tool):
    _, caption, keywords, options, *suffix = row
    expected, status = render_tool([*options, "--set", "Caption=" + caption], *suffix)
    assert scrivet.render(caption, **keywords) == expected
    assert (status == 3) == (keywords.get("errors") == "keep")


def test_a_reported_error_raises_with_the_messages_and_the_picture():
    with pytest.raises(scrivet.CaptionError) as raised:
        scrivet.render("<w=7>Title <z=abc>", name="Label7")
    error = raised.value
    assert error.messages == [scrivet.Message("Error in Label7.Caption. Aborting...",
                                              "Type mismatch (13)", 12)]
    assert str(error) == "Error in Label7.Caption. Aborting..."
    # The picture as the control left it: what it painted before the bad tag.
    assert error.data == scrivet.render("<w=7>Title ", name="Label7")
    assert error.data != scrivet.render("", name="Label7")


@pytest.mark.parametrize("keywords, error, says", [
    ({"rotate": "abc"}, ValueError, "Rotate=abc"),
    ({"border_style": "double"}, ValueError, "it takes None (0) or Fixed_Single (1)"),
    ({"colour": 1}, AttributeError, "unknown property colour"),
    ({"wrap_text": [True]}, ValueError, "not list"),
    ({"format": "gif"}, ValueError, "no image format is named 'gif'"),
    ({"scale": 0}, ValueError, "scale"),
    ({"errors": "ignore"}, ValueError, "'raise' or 'keep'"),
    ({"trim": -2}, ValueError, "trim margin is at least 0"),
    ({"transparent": True, "format": "jpg"}, ValueError, "cannot be transparent"),
    ({"picture": "/nonexistent/bg.png"}, scrivet.CaptionError, "Error in Scrivet1"),
])
def test_bad_properties_and_options_raise(keywords, error, says):
    with pytest.raises(error, match=None) as raised:
        scrivet.render("<w=7>Hi", **keywords)
    assert says in str(raised.value)


def test_where_a_message_comes_from_counts_the_captions_characters():
    # Python's own indices: an astral character before the tag counts as one.
    for caption in ["<z=abc>x", "\U0001F600 <i>ok</i> <t=qbcolor(99)>", "\\<w=7> <w=x>"]:
        with pytest.raises(scrivet.CaptionError) as raised:
            scrivet.render(caption)
        at = raised.value.messages[0].at
        assert at is not None and caption[at - 1] == "<", (caption, at)
        assert caption[at - 1:].startswith(("<z", "<t=qbcolor(99)", "<w=x"))
    with pytest.raises(scrivet.CaptionError) as raised:
        scrivet.render("x", picture="/nonexistent.png")
    assert raised.value.messages[0].at is None


def test_a_trim_of_nothing_painted_is_a_platform_error():
    with pytest.raises(scrivet.PlatformError, match="nothing to trim"):
        scrivet.render("", trim=0)


def test_text_that_cannot_cross_is_refused():
    with pytest.raises(ValueError, match="U\\+0000"):
        scrivet.render("a\0b")
    with pytest.raises(UnicodeEncodeError):
        scrivet.render("\udc80")


def test_help_tells_the_properties_and_their_forms():
    text = pydoc.render_doc(scrivet.render, renderer=pydoc.plaintext)
    for line in ["rotate: a whole number", "fore_color: a colour", "border_style: BorderStyle",
                 "wrap_text: True or False", "picture: a path", "CaptionError", "format:"]:
        assert line in text

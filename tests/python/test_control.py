"""scrivet.Control: its attributes, pictures, pixels, files, messages and thread."""

import io
import threading

import pytest

import scrivet



def test_the_nine_properties_are_typed_attributes():
    control = scrivet.Control()
    control.caption = "<w=7>Hi"
    control.draw_x = 300
    control.draw_y = 150
    control.back_color = "#FFFF00"
    control.fore_color = 0x0000FF
    control.border_style = scrivet.BorderStyle.FIXED_SINGLE
    control.wrap_text = True
    assert control.caption == "<w=7>Hi"
    assert (control.draw_x, control.draw_y) == (300, 150)
    assert control.back_color == 0x00FFFF  # the control's blue-green-red order
    assert control.fore_color == 0x0000FF
    assert control.border_style is scrivet.BorderStyle.FIXED_SINGLE
    assert control.wrap_text is True
    # A turn switches wrapping off, as the control's own rule says.
    control.rotate = 900
    assert control.rotate == 900 and control.wrap_text is False
    control.border_style = "none"
    assert control.border_style is scrivet.BorderStyle.NONE
    assert control.messages == []


def test_misspelt_properties_and_bad_values_raise():
    control = scrivet.Control()
    with pytest.raises(AttributeError):
        control.colour = 1
    with pytest.raises(AttributeError, match="unknown property Colour"):
        control.set("Colour", 1)
    with pytest.raises(ValueError, match="Rotate=abc"):
        control.rotate = "abc"
    assert control.rotate == 0
    control.close()
    with pytest.raises(ValueError, match="closed"):
        control.caption = "x"


def test_messages_accumulate_and_errors_can_be_kept():
    control = scrivet.Control("Label7")
    with pytest.raises(scrivet.CaptionError) as raised:
        control.caption = "<z=abc>Title"
    assert raised.value.data is None
    assert control.caption == "<z=abc>Title"
    kept = scrivet.Control("Label8", errors="keep")
    kept.caption = "<z=abc>Title"
    kept.draw_x = 15  # the pass runs again, and reports again
    assert [m.text for m in kept.messages] == ["Error in Label8.Caption. Aborting..."] * 2
    assert kept.messages[0].cause == "Type mismatch (13)"


def test_pixels_are_a_buffer_numpy_takes_without_a_copy():
    numpy = pytest.importorskip("numpy")
    control = scrivet.Control()
    control.caption = "<w=7><t=255>Red"
    for scale in (1, 2):
        view = control.pixels(scale)
        assert view.shape == (240 * scale, 320 * scale, 4)
        assert view.strides == (320 * scale * 4, 4, 1)
        cut = control.pixels(scale, trim=0, transparent=True)
        assert cut.shape[1] < 100 * scale and cut.strides == (cut.shape[1] * 4, 4, 1)
        array = numpy.asarray(view)
        assert array.shape == view.shape and array.dtype == numpy.uint8
        array[0, 0, 0] = 7  # the same memory
        assert view[0, 0, 0] == 7
    pixels = numpy.asarray(control.pixels())
    assert (pixels[..., 3] == 255).all()
    reds = (pixels[..., 0] > 200) & (pixels[..., 1] < 60) & (pixels[..., 2] < 60)
    rows, columns = numpy.nonzero(reds)
    assert reds.sum() > 50 and rows.max() < 40 and columns.max() < 80


def test_image_is_the_pictures_pixels_in_pillow():
    image_module = pytest.importorskip("PIL.Image")
    control = scrivet.Control()
    control.caption = "<w=7>Pillow"
    image = control.image()
    assert image.mode == "RGBA" and image.size == (320, 240)
    decoded = image_module.open(io.BytesIO(control._repr_png_())).convert("RGBA")
    assert image.tobytes() == decoded.tobytes()
    assert control.image(scale=0.5).size == (160, 120)
    trimmed = control.image(trim=2, transparent=True)
    assert trimmed.size[0] < 200 and trimmed.getpixel((0, 0))[3] == 0
    decoded = image_module.open(io.BytesIO(control.encode(trim=2, transparent=True)))
    assert trimmed.tobytes() == decoded.convert("RGBA").tobytes()


def test_files_by_suffix_and_forms(tmp_path):
    control = scrivet.Control("Label7")
    control.caption = "<w=7>Saved"
    control.rotate = 450
    control.save(tmp_path / "a.webp")
    control.save(tmp_path / "b", format="png")
    control.save(str(tmp_path / "c.PNG"), scale=2)
    assert (tmp_path / "a.webp").read_bytes() == control.encode("webp")
    assert (tmp_path / "b").read_bytes() == control.encode()
    assert (tmp_path / "c.PNG").read_bytes() == control.encode("png", scale=2)
    with pytest.raises(ValueError, match="no image format has that suffix"):
        control.save(tmp_path / "d.gif")
    with pytest.raises(ValueError, match="its suffix names png, not webp"):
        control.save(tmp_path / "d.png", format="webp")
    with pytest.raises(scrivet.PlatformError):
        control.save(tmp_path / "missing" / "e.png")
    assert not (tmp_path / "d.gif").exists()

    control.save_form(tmp_path / "saved.form")
    restored = scrivet.Control.load_form(tmp_path / "saved.form", name="Label7")
    assert (restored.caption, restored.rotate) == ("<w=7>Saved", 450)
    assert restored.encode() == control.encode()
    with pytest.raises(scrivet.PlatformError, match="none.form"):
        scrivet.Control.load_form(tmp_path / "none.form")


def test_a_call_from_another_thread_raises_and_changes_nothing():
    control = scrivet.Control()
    control.caption = "<w=7>Mine"
    raised = []

    def elsewhere():
        try:
            control.caption = "<w=7>Theirs"
        except scrivet.PlatformError as error:
            raised.append(error)

    thread = threading.Thread(target=elsewhere)
    thread.start()
    thread.join()
    assert len(raised) == 1 and "another thread" in str(raised[0])
    assert control.caption == "<w=7>Mine"

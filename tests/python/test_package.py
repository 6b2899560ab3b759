"""The package against what it stands on: the C header, the control's own properties, and a
platform without a registered control."""

import os
import re
import subprocess
import sys

from scrivet import _capi, _control


def test_every_function_of_the_header_reaches_the_library():
    with open(os.environ["SCRIVET_C_HEADER"], encoding="utf-8") as header:
        text = re.sub(r"/\*.*?\*/", "", header.read(), flags=re.S)
    names = set(re.findall(r"\b(scrivet_\w+)\(", text))
    assert len(names) >= 13
    for name in names:
        assert callable(getattr(_capi.lib, name)), name
    assert (_capi.OK, _capi.FAILED, _capi.BAD_VALUE, _capi.REPORTED_ERROR, _capi.NO_TRIM) == (
        0, 1, 2, 3, -1)


def test_the_properties_are_the_controls():
    listed = subprocess.run([os.environ["SCRIVET_RENDER"], "--help"], capture_output=True,
                            text=True, check=True).stdout
    names = re.findall(r"^  (\w+) +\w+: ", listed.split("Properties:\n")[1], re.M)
    assert names == [p.control_name for p in _control.PROPERTIES]
    # Each snake-case name is the control's own with its words apart.
    for p in _control.PROPERTIES:
        assert p.name.replace("_", "") == p.control_name.lower()


def test_without_a_registered_control_the_error_says_why(tmp_path):
    program = "import scrivet\ntry:\n    scrivet.render('x')\nexcept scrivet.PlatformError as e:\n    print(e)\n"
    environment = dict(os.environ, SCRIVET_REGISTRY=str(tmp_path / "registry.json"))
    said = subprocess.run([sys.executable, "-c", program], env=environment, capture_output=True,
                          text=True, check=True).stdout
    assert "Scrivet_Control_Demo.Scrivet is not registered in " + str(tmp_path) in said
    assert "scrivet-register" in said


def test_the_package_is_typed_and_versioned():
    import scrivet
    assert os.path.exists(os.path.join(os.path.dirname(scrivet.__file__), "py.typed"))
    assert re.fullmatch(r"\d+\.\d+\.\d+", scrivet.__version__)
    assert scrivet.render.__annotations__["return"] in (bytes, "bytes")

"""The package against what it stands on: the C header, the control's own properties, and a
platform without a registered control."""

import os
import re
import subprocess
import sys

from scrivet import _capi, _control


def declarations(text: str) -> dict:
    """The header's functions (each declaration on one line, blanks made single) and constants."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    constants = {name: int(value.strip("()"))
                 for name, value in re.findall(r"#define (SCRIVET_\w+) (\S+)", text)}
    functions = {" ".join(match.split())
                 for match in re.findall(r"^[a-z][^;#{}]*\bscrivet_\w+\([^;]*\);", text, re.M)}
    return {"constants": constants, "functions": functions}


def test_the_declarations_are_the_headers():
    with open(os.environ["SCRIVET_C_HEADER"], encoding="utf-8") as header:
        from_header = declarations(header.read())
    assert len(from_header["functions"]) >= 13
    assert declarations(_capi.DECLARATIONS) == from_header
    assert {name: getattr(_capi, name.removeprefix("SCRIVET_"))
            for name in from_header["constants"]} == from_header["constants"]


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

// A shared library that is not a control library: it exports none of the four functions.
extern "C" int scrivet_test_unrelated_function() {
  return 42;
}

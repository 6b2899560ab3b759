/* hello: creates the registered Scrivet control from C, gives it a caption and writes what it
 * shows to hello.png in the current folder.
 *
 *   cc hello.c $(pkg-config --cflags --libs scrivet-c) -o hello && ./hello
 */
#include <scrivet/scrivet.h>
#include <stdio.h>

int main(void) {
  scrivet_control* control = NULL;
  int status = scrivet_new(NULL, NULL, &control);
  if (status == SCRIVET_OK) {
    status = scrivet_set(control, "Caption", "<w=7>Hello <i>world");
  }
  if (status == SCRIVET_OK || status == SCRIVET_REPORTED_ERROR) {
    /* A reported error still leaves a picture: the caption as far as the control painted it. */
    const int written = scrivet_write_image(control, "hello.png", NULL, 1, SCRIVET_NO_TRIM, 0);
    if (written != SCRIVET_OK) status = written;
  }
  if (status != SCRIVET_OK) fprintf(stderr, "hello: %s\n", scrivet_last_error());
  scrivet_delete(control);
  return status;
}

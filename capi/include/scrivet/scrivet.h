/* Scrivet from C: the caption control, created through the registry and driven as the
 * scrivet-render command line drives it.
 *
 *   cc hello.c $(pkg-config --cflags --libs scrivet-c) -o hello
 *
 * The first call that needs the platform starts it, headless: no display is needed, and pictures
 * are drawn offscreen. Properties are named in any case and their values are UTF-8 text in the
 * forms of scrivet-render's --set: text as it is, whole numbers in decimal, true or false, an
 * enumeration by its name or number (BorderStyle=Fixed_Single), colours as decimal, 0xBBGGRR or
 * #RRGGBB.
 *
 * Every call returns a status, as scrivet-render exits:
 *   SCRIVET_OK (0)              done, and the control showed no message
 *   SCRIVET_REPORTED_ERROR (3)  done, and the control reported an error (scrivet_messages)
 *   SCRIVET_BAD_VALUE (2)       a bad argument: NULL, an unknown property, a value the property
 *                               does not take, text that is not UTF-8, an unknown format
 *   SCRIVET_FAILED (1)          the control cannot be created, a file cannot be read or written,
 *                               or the call came from another thread (below)
 * and on any status but 0 leaves the reason in scrivet_last_error(). No call aborts its caller.
 *
 * Threads: every call on controls comes from one thread, the one that made the first control.
 * A call from another thread changes nothing and returns SCRIVET_FAILED, and its
 * scrivet_last_error() says so. scrivet_version, scrivet_last_error and scrivet_free may be
 * called from any thread.
 *
 * Memory: what a call hands back through a pointer (text, bytes, pixels) belongs to the caller,
 * who releases it with scrivet_free. On a status other than 0 and 3 the pointer is set to NULL.
 */
#ifndef SCRIVET_SCRIVET_H
#define SCRIVET_SCRIVET_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SCRIVET_OK 0
#define SCRIVET_FAILED 1
#define SCRIVET_BAD_VALUE 2
#define SCRIVET_REPORTED_ERROR 3

/* The trim margin that means: the whole surface, not cut to the caption. */
#define SCRIVET_NO_TRIM (-1)

/* One placed control with its extender. */
typedef struct scrivet_control scrivet_control;

/* The library's version, "MAJOR.MINOR.PATCH". */
const char* scrivet_version(void);

/* Why the last call of this thread that did not return 0 failed or what the control reported,
 * in UTF-8; "" after a call that returned 0. Valid until this thread's next call. */
const char* scrivet_last_error(void);

/* Releases what a call handed back. NULL is allowed. */
void scrivet_free(void* memory);

/* Creates a control by its programmatic identifier (NULL: "Scrivet_Control_Demo.Scrivet") from
 * the registry ($SCRIVET_REGISTRY, else the user's, then the system's) and places it under the
 * Name `name` (NULL: "Scrivet1"), which the control's messages show. *control is the new control,
 * or NULL on failure (status 1: not registered, its library missing or foreign; 2: NULL control
 * or text that is not UTF-8). */
int scrivet_new(const char* progid, const char* name, scrivet_control** control);

/* Releases the control. NULL is allowed. */
void scrivet_delete(scrivet_control* control);

/* Writes a property by name, as --set PROPERTY=VALUE does. Status 2 for an unknown property or a
 * value it does not take; 3 when the control reported an error while painting. */
int scrivet_set(scrivet_control* control, const char* property, const char* value);

/* Reads a property by name, as --get prints it: whole numbers and colours in decimal, true or
 * false, text as it is. *value is the text ending in a zero byte, *length (when not NULL) its
 * length in bytes, which counts a U+0000 within it. */
int scrivet_get(scrivet_control* control, const char* property, char** value, size_t* length);

/* Restores the control from a form file (as --load does) or saves it to one (as --save does),
 * written whole or not at all and only over a regular file. */
int scrivet_load_form(scrivet_control* control, const char* path);
int scrivet_save_form(scrivet_control* control, const char* path);

/* The picture the control shows, encoded in `format` ("png", "jpg" or "jpeg", "bmp", "webp",
 * "svg", "pdf"; NULL: "png") at `scale` times its pixels (0.25 to 8), as --out, --scale, --trim
 * and --transparent write it: when `trim` is not SCRIVET_NO_TRIM, cut to the box of what the
 * caption painted plus `trim` pixels on each side (status 1 when it painted nothing); when
 * `transparent` is not 0, with the background transparent and the text's anti-aliasing as alpha
 * (PNG, WebP, SVG and PDF; status 2 for JPEG and BMP). *data and *size are the bytes. */
int scrivet_encode(scrivet_control* control, const char* format, double scale, int trim,
                   int transparent, unsigned char** data, size_t* size);

/* The same picture written to a file, whole or not at all and only over a regular file, in
 * `format`, or by the path's suffix when `format` is NULL (as --out names it; a suffix that names
 * another format than `format` is status 2). */
int scrivet_write_image(scrivet_control* control, const char* path, const char* format,
                        double scale, int trim, int transparent);

/* The same picture as 8-bit red, green, blue and alpha (not premultiplied): *height rows of
 * *width pixels, each row *stride bytes (always *width * 4) after the one before. */
int scrivet_pixels(scrivet_control* control, double scale, int trim, int transparent,
                   unsigned char** rgba, int* width, int* height, int* stride);

/* The messages the control showed since the last call of scrivet_messages, as a JSON array:
 * [{"at": 1, "cause": "Type mismatch (13)", "text": "Error in Scrivet1.Caption. Aborting..."}],
 * each object with "text", "cause" when the platform knows what failed, and "at" (the character
 * of the caption, counted from 1, at the tag's "<") when a place in the caption caused it. */
int scrivet_messages(scrivet_control* control, char** json);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVET_SCRIVET_H */

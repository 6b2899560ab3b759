// showlet: the demonstration program. Its start-up object is Form1, whose design settings are
// the form file in the data folder beside the program's own.
#include "demo_form.h"
#include "host/form_runtime.h"

int main(int argc, char** argv) {
  host::FormApplication application(argc, argv);
  demo::Form1 form1;
  return application.Run(host::ProgramDirectory() + "/" SCRIVET_DATA_FROM_PROGRAM "/showlet.form",
                         form1);
}

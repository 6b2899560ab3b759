// The control's own render pass: the demonstration caption assigned to Caption, at its eighteen
// angles in turn, as showlet's timer does.
#include <benchmark/benchmark.h>

#include <QString>

#include <string>

#include "control/scrivet.h"
#include "fixed_iterations.h"
#include "host/site.h"

namespace {

class QuietSite : public host::Site {
 public:
  std::u16string ExtenderName() const override { return u"Scrivet1"; }
  void PropertyChanged(std::u16string_view) override {}
  void RaiseEvent(std::u16string_view, std::span<const host::ByRef>) override {}
};

std::u16string DemoCaption(int angle, int repeats) {
  std::u16string caption =
      u"<t=12><r=900><y=3000>CREDIT TEXT<r=" + QString::number(angle * 10).toStdU16String() + u">";
  for (int r = 0; r < repeats; ++r) {
    if (r > 0) caption += u"<t=12>";
    caption += u"<x=1537.5><y=1680><w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!";
  }
  return caption;
}

void BM_LetCaption(benchmark::State& state) {
  QuietSite site;
  scrivet::Scrivet control;
  control.AttachSite(&site);
  const int repeats = static_cast<int>(state.range(0));
  std::u16string captions[18];
  for (int i = 0; i < 18; ++i) captions[i] = DemoCaption(20 * (i + 1), repeats);
  int tick = 0;
  for (auto _ : state) {
    control.LetCaption(captions[tick % 18]);
    ++tick;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LetCaption)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

}  // namespace

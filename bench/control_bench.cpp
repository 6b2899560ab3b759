// The control's own render pass: the demonstration caption assigned to Caption, at its eighteen
// angles in turn, as showlet's timer does; and the same pass measured side by side with the
// reference renderer and with clearing alone.
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "fixed_iterations.h"
#include "host/control_hosting.h"
#include "host/site.h"
#include "reference_renderer.h"
#include "scrivet.h"

namespace {

class QuietSite : public host::Site {
 public:
  std::u16string ExtenderName() const override { return u"Scrivet1"; }
  void PropertyChanged(std::u16string_view) override {}
  void RaiseEvent(std::u16string_view, std::span<const host::ByRef>) override {}
};

std::u16string DemoCaption(int angle, int repeats) {
  std::u16string caption = u"<t=12><r=900><y=3000>Made with the Scrivet control<r=" +
                           QString::number(angle * 10).toStdU16String() + u">";
  for (int r = 0; r < repeats; ++r) {
    if (r > 0) caption += u"<t=12>";
    caption += u"<x=1537.5><y=1680><w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!";
  }
  return caption;
}

void BM_LetCaption(benchmark::State& state) {
  QuietSite site;
  scrivet::Scrivet control;
  host::ControlHosting::AttachSite(control, &site);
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
// Each iteration times, one right after the other, a Caption pass, a reference pass (cached glyph
// masks blended by Qt onto a cleared image) and a clear of a 320 x 240 image alone, so that all
// three figures come from the same moments of a machine that other work may share. The counters
// are the median times per pass in microseconds and the ratio of the first two medians.
void BM_CaptionAgainstReference(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  QuietSite site;
  scrivet::Scrivet control;
  host::ControlHosting::AttachSite(control, &site);
  static scrivet_bench::ReferenceRenderer reference;  // made once: it rasterises every angle
  QImage cleared(scrivet_bench::kWidth, scrivet_bench::kHeight,
                 QImage::Format_ARGB32_Premultiplied);
  const int repeats = static_cast<int>(state.range(0));
  std::u16string captions[18];
  for (int i = 0; i < 18; ++i) captions[i] = DemoCaption(20 * (i + 1), repeats);
  std::vector<double> caption_us, reference_us, clear_us;
  int tick = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    control.LetCaption(captions[tick % 18]);
    const Clock::time_point captioned = Clock::now();
    reference.Pass(tick % 18 + 1, repeats, scrivet_bench::Blending::kPainter);
    const Clock::time_point referenced = Clock::now();
    std::memset(cleared.bits(), 0, std::size_t(cleared.sizeInBytes()));
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    const auto us = [](Clock::duration d) {
      return std::chrono::duration<double, std::micro>(d).count();
    };
    caption_us.push_back(us(captioned - start));
    reference_us.push_back(us(referenced - captioned));
    clear_us.push_back(us(end - referenced));
    ++tick;
  }
  const auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  const double caption = median(caption_us);
  const double reference_median = median(reference_us);
  state.counters["caption_us"] = caption;
  state.counters["reference_us"] = reference_median;
  state.counters["clear_us"] = median(clear_us);
  state.counters["ratio"] = caption / reference_median;
}
BENCHMARK(BM_CaptionAgainstReference)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Apply(scrivet_bench::FixedIterations);

BENCHMARK(BM_LetCaption)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

}  // namespace

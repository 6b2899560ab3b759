// The control's own render pass: captions assigned to Caption as showlet's timer assigns them,
// each counted until the shown picture is up to date (what a window shows and --out saves), and
// measured side by side with the yardsticks: the reference renderer, Pango, Qt's plain drawText
// and clearing alone.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fixed_iterations.h"
#include "gdi/caches.h"
#include "host/site.h"
#include "picture/png_writer.h"
#include "reference_renderer.h"
#include "scrivet.h"
#include "surface/control_hosting.h"
#include "surface/surface.h"
#include "zlib_rle_png.h"
#ifdef SCRIVET_BENCH_PANGO
#include "pango_renderer.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

class QuietSite : public host::Site {
 public:
  std::u16string ExtenderName() const override { return u"Scrivet1"; }
  void PropertyChanged(std::u16string_view) override {}
  void RaiseEvent(std::u16string_view, std::span<const host::ByRef>) override {}
};

// A control on a site, as a host places it.
struct PlacedScrivet {
  PlacedScrivet() { host::ControlHosting::AttachSite(control, &site); }
  QuietSite site;
  scrivet::Scrivet control;

  // One write of Caption, until the picture a window would show is up to date.
  void Show(const std::u16string& caption) {
    control.LetCaption(caption);
    benchmark::DoNotOptimize(host::SurfaceOf(control).Drawing().constBits());
  }
};

std::u16string Number(double value) {
  return QString::number(value).toStdU16String();
}

std::u16string DemoCaption(int angle, int repeats) {
  std::u16string caption =
      u"<t=12><r=900><y=3000>Made with the Scrivet control<r=" + Number(angle * 10) + u">";
  for (int r = 0; r < repeats; ++r) {
    if (r > 0) caption += u"<t=12>";
    caption += u"<x=1537.5><y=1680><w=7>This<w=4> <i>is</i> <u>a</u> <t=qbcolor(13)>demo!";
  }
  return caption;
}
// The eighteen captions of the demonstration, one for each angle its timer turns the sample line
// to, taken in turn tick by tick.
class DemoCaptions {
 public:
  explicit DemoCaptions(int repeats) {
    for (int i = 0; i < 18; ++i) captions_[i] = DemoCaption(20 * (i + 1), repeats);
  }
  const std::u16string& operator[](int tick) const { return captions_[tick % 18]; }

 private:
  std::u16string captions_[18];
};

// Runs with text in one pass of DemoCaption: the credit line and the sample line's seven.
int DemoTextRuns(int repeats) {
  return 1 + 7 * repeats;
}

// Times of several contenders taken in the same iterations, reported as the median of each in
// microseconds (counter NAME_us).
class SideBySide {
 public:
  void Add(const std::string& name, Clock::duration time) {
    times_[name].push_back(std::chrono::duration<double, std::micro>(time).count());
  }
  // Sets the counters and returns the medians by name.
  std::map<std::string, double> Report(benchmark::State& state) {
    std::map<std::string, double> medians;
    for (auto& [name, values] : times_) {
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      medians[name] = values[values.size() / 2];
      state.counters[name + "_us"] = medians[name];
    }
    return medians;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

// The pass alone, the shown picture never asked for: the runs are listed as the ink but no pixel
// is drawn, since the picture is composed only when shown. BM_LetCaptionShown counts the pixels
// as well; its instruction count (bench/instructions.sh) is the one to follow from change to
// change.
void BM_LetCaption(benchmark::State& state) {
  PlacedScrivet placed;
  const int repeats = static_cast<int>(state.range(0));
  const DemoCaptions captions(repeats);
  int tick = 0;
  for (auto _ : state) {
    placed.control.LetCaption(captions[tick]);
    ++tick;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LetCaption)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

// The same writes until the shown picture is up to date.
void BM_LetCaptionShown(benchmark::State& state) {
  PlacedScrivet placed;
  const int repeats = static_cast<int>(state.range(0));
  const DemoCaptions captions(repeats);
  int tick = 0;
  for (auto _ : state) {
    placed.Show(captions[tick]);
    ++tick;
  }
  state.counters["runs"] = DemoTextRuns(repeats);
  state.counters["per_run"] =
      benchmark::Counter(DemoTextRuns(repeats), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_LetCaptionShown)->Arg(1)->Arg(10)->Arg(100)->Apply(scrivet_bench::FixedIterations);

// The headline. Each iteration times a Caption write until the shown picture is up to date, the
// reference pass (cached glyph masks blended by Qt onto its finished image) and a Pango pass
// (where Pango is built in), each both under the surface's keep rule (keep_rule.h: what the next
// pass draws identically is left alone, only what changed is cleared) and as a full repaint
// (all the last pass inked is cleared, every run drawn), and a clear of a whole 320 x 240 image
// alone, so that all the figures come from the same moments of a machine that other work may
// share. They run in a new order every iteration: in a fixed one each would always start on the
// caches the same other one leaves, and the clear's sweep of a whole image leaves little. After
// the timed passes, untimed, every picture is checked pixel for pixel against the same pass drawn
// afresh over a clean image (a new control for the caption), so that no contender gains by
// leaving wrong pixels: every pass of the first two rounds of the eighteen angles (each pass
// follows the one before it, and the rounds repeat), then one pass in 64, as a check sweeps the
// caches and would slow the passes after it. The counters are median times per pass in
// microseconds and the ratios of the medians.
void BM_CaptionAgainstReference(benchmark::State& state) {
  using scrivet_bench::Blending;
  using scrivet_bench::KeepRule;
  PlacedScrivet placed;
  // Made once: each rasterises every angle, or lays out every run.
  static scrivet_bench::ReferenceRenderer reference(KeepRule::kKeep);
  static scrivet_bench::ReferenceRenderer reference_full(KeepRule::kFullRepaint);
  static scrivet_bench::ReferenceRenderer reference_fresh(KeepRule::kFullRepaint);
#ifdef SCRIVET_BENCH_PANGO
  static scrivet_bench::PangoRenderer pango(KeepRule::kKeep);
  static scrivet_bench::PangoRenderer pango_full(KeepRule::kFullRepaint);
  static scrivet_bench::PangoRenderer pango_fresh(KeepRule::kFullRepaint);
#endif
  QImage cleared(scrivet_bench::kWidth, scrivet_bench::kHeight,
                 QImage::Format_ARGB32_Premultiplied);
  const int repeats = static_cast<int>(state.range(0));
  const DemoCaptions captions(repeats);
  int tick = 0;
  struct Contender {
    std::string name;
    std::function<void()> pass;
    std::function<bool()> same_as_fresh;  // the untimed check; null for the clear
  };
  const auto angle = [&] { return tick % 18 + 1; };
  const auto reference_pass = [&](scrivet_bench::ReferenceRenderer& renderer) {
    return [&, r = &renderer] {
      r->Pass(angle(), repeats, Blending::kPainter);
      benchmark::ClobberMemory();
    };
  };
  const auto reference_check = [&](scrivet_bench::ReferenceRenderer& renderer) {
    return [&, r = &renderer] {
      reference_fresh.Fresh(angle(), repeats, Blending::kPainter);
      return r->image() == reference_fresh.image();
    };
  };
#ifdef SCRIVET_BENCH_PANGO
  const auto pango_pass = [&](scrivet_bench::PangoRenderer& renderer) {
    return [&, r = &renderer] {
      r->Pass(angle(), repeats);
      benchmark::ClobberMemory();
    };
  };
  const auto pango_check = [&](scrivet_bench::PangoRenderer& renderer) {
    return [&, r = &renderer] {
      pango_fresh.Fresh(angle(), repeats);
      return r->SamePixels(pango_fresh);
    };
  };
#endif
  const std::vector<Contender> contenders = {
      {"caption", [&] { placed.Show(captions[tick]); },
       [&] {
         PlacedScrivet fresh;
         fresh.Show(captions[tick]);
         return host::SurfaceOf(placed.control).Drawing() ==
                host::SurfaceOf(fresh.control).Drawing();
       }},
      {"reference", reference_pass(reference), reference_check(reference)},
      {"reference_full", reference_pass(reference_full), reference_check(reference_full)},
#ifdef SCRIVET_BENCH_PANGO
      {"pango", pango_pass(pango), pango_check(pango)},
      {"pango_full", pango_pass(pango_full), pango_check(pango_full)},
#endif
      {"clear",
       [&] {
         std::memset(cleared.bits(), 0, std::size_t(cleared.sizeInBytes()));
         benchmark::ClobberMemory();
       },
       nullptr},
  };
  std::vector<std::size_t> order(contenders.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<Clock::duration> taken(contenders.size());
  std::mt19937 shuffler(1);  // the same orders in every run
  SideBySide times;
  for (auto _ : state) {
    std::shuffle(order.begin(), order.end(), shuffler);
    for (const std::size_t i : order) {
      const Clock::time_point start = Clock::now();
      contenders[i].pass();
      taken[i] = Clock::now() - start;
    }
    for (std::size_t i = 0; i < contenders.size(); ++i) times.Add(contenders[i].name, taken[i]);
    const bool checked = tick < 2 * 18 || tick % 64 == 0;
    for (const Contender& contender : contenders) {
      if (checked && contender.same_as_fresh && !contender.same_as_fresh()) {
        state.SkipWithError((contender.name + "'s picture differs from a full render at tick " +
                             std::to_string(tick))
                                .c_str());
        return;
      }
    }
    ++tick;
  }
  std::map<std::string, double> medians = times.Report(state);
  state.counters["ratio"] = medians["caption"] / medians["reference"];
  state.counters["ratio_full"] = medians["caption"] / medians["reference_full"];
#ifdef SCRIVET_BENCH_PANGO
  state.counters["pango_over_caption"] = medians["pango"] / medians["caption"];
  state.counters["pango_full_over_caption"] = medians["pango_full"] / medians["caption"];
#endif
}
BENCHMARK(BM_CaptionAgainstReference)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Apply(scrivet_bench::FixedIterations);

// A caption of `runs` one-letter runs, each in its own size (6 points and up, `sizes` of them in
// turn) and turn (in tenths of a degree), placed over the surface `shift` pixels right of the
// same places each time, so that every run is painted. Runs differ in both as long as there
// are fewer than 3600 times `sizes` / gcd of them.
std::u16string ScatteredRunsCaption(int runs, int sizes, int shift) {
  std::u16string caption = u"<t=12>";
  for (int i = 0; i < runs; ++i) {
    caption += u"<x=" + Number(15 * (20 + shift + i * 37 % 280)) + u"><y=" +
               Number(15 * (20 + i * 53 % 200)) + u"><z=" + Number(6 + i % sizes) + u"><r=" +
               Number(i * 7 % 3600) + u">x";
  }
  return caption;
}

// Every run has its own font, and a pass makes two more run fonts for the tags between runs.
std::u16string ManyFontsCaption(int runs) {
  return ScatteredRunsCaption(runs, 24, 0);
}

// The same caption written pass after pass; per_run is the time per run with text.
void BM_ManyFontsCaption(benchmark::State& state) {
  PlacedScrivet placed;
  const int runs = static_cast<int>(state.range(0));
  const std::u16string caption = ManyFontsCaption(runs);
  for (auto _ : state) placed.Show(caption);
  state.counters["runs"] = runs;
  state.counters["per_run"] = benchmark::Counter(
      runs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManyFontsCaption)->Arg(50)->Arg(500)->Apply(scrivet_bench::FixedIterations);

// The run cache on a cycle: the same `runs` distinct runs written alternately as they are and
// one pixel to the right, so that every pass draws every run again (none lies where the last
// pass drew it) from the same run images. Past the cache's bound, a cache that forgets the
// oldest first would keep nothing of the cycle. per_run is the time per run.
void BM_DistinctRunsShifted(benchmark::State& state) {
  PlacedScrivet placed;
  const int runs = static_cast<int>(state.range(0));
  // Sizes 6 to 42 points: 37 is prime to 3600, so no two of 5,000 runs share size and turn.
  const std::u16string captions[2] = {ScatteredRunsCaption(runs, 37, 0),
                                      ScatteredRunsCaption(runs, 37, 1)};
  int pass = 0;
  for (auto _ : state) placed.Show(captions[pass++ % 2]);
  state.counters["runs"] = runs;
  state.counters["per_run"] = benchmark::Counter(
      runs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const host::gdi::CacheUse use = host::gdi::CurrentCacheUse();
  state.counters["run_cache_mb"] = double(use.run_image_bytes) / (1 << 20);
}
BENCHMARK(BM_DistinctRunsShifted)
    ->Arg(50)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(5000)
    ->Apply(scrivet_bench::FixedIterations);

// Encoding the demonstration's picture as PNG, as --out and batch mode write it: the platform's
// writer, against the zlib settings it used before (bench/zlib_rle_png.h). bytes is the file's
// size.
QImage DemoPicture() {
  PlacedScrivet placed;
  placed.Show(DemoCaption(20, 1));
  return host::SurfaceOf(placed.control).Composed();
}
void BM_EncodePng(benchmark::State& state, std::optional<QByteArray> (*encode)(const QImage&)) {
  const QImage picture = DemoPicture();
  qsizetype bytes = 0;
  for (auto _ : state) bytes = encode(picture)->size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK_CAPTURE(BM_EncodePng, platform, &host::EncodePng)->Apply(scrivet_bench::FixedIterations);
BENCHMARK_CAPTURE(BM_EncodePng, zlib_rle, &scrivet_bench::ZlibRlePng)
    ->Apply(scrivet_bench::FixedIterations);

// Fresh runs: the demonstration's sample line in a size and a turn it has never had before, on
// every pass, so that nothing a cache holds can help; against Qt's plain drawText painting the
// same runs with a new QFont for each, turned half a circle further so that neither finds the
// other's rasterised glyphs. Both are timed in the same iteration, one after the other.
struct FreshRun {
  const char16_t* text;
  int weight;
  bool italic;
  bool underline;
};
constexpr FreshRun kFreshRuns[] = {{u"This", 700, false, false}, {u" ", 400, false, false},
                                   {u"is", 400, true, false},    {u" ", 400, false, false},
                                   {u"a", 400, false, true},     {u" ", 400, false, false},
                                   {u"demo!", 400, false, false}};

int FreshPoints(int pass) {
  return 8 + pass % 37;
}
int FreshTenths(int pass) {
  return pass * 7 % 3600 + 1;  // never 0: every pass turns its runs
}

void DrawTextPass(QImage& image, int pass) {
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const double angle = FreshTenths(pass) / 10.0 + 180.0;
  const double a = angle * scrivet_bench::kRadiansPerDegree;
  QPointF pen(1537.5 / 15, 1680.0 / 15);
  for (const FreshRun& run : kFreshRuns) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(FreshPoints(pass) * 96 / 72);
    font.setWeight(static_cast<QFont::Weight>(run.weight));
    font.setItalic(run.italic);
    font.setUnderline(run.underline);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromUtf16(run.text);
    painter.save();
    painter.translate(pen);
    painter.rotate(-angle);
    painter.setFont(font);
    painter.setPen(QColor(12, 0, 0));
    painter.drawText(QPointF(0, metrics.ascent()), text);
    painter.restore();
    const double advance = metrics.horizontalAdvance(text);
    pen += QPointF(advance * std::cos(a), -advance * std::sin(a));
  }
}

void BM_FreshRunsAgainstDrawText(benchmark::State& state) {
  PlacedScrivet placed;
  QImage image(scrivet_bench::kWidth, scrivet_bench::kHeight, QImage::Format_ARGB32_Premultiplied);
  SideBySide times;
  static int pass = 0;  // fresh across the library's trials too
  for (auto _ : state) {
    const std::u16string caption = u"<t=12><z=" + Number(FreshPoints(pass)) + u"><r=" +
                                   Number(FreshTenths(pass)) +
                                   u"><x=1537.5><y=1680><w=7>This<w=4> <i>is</i> <u>a</u> demo!";
    const Clock::time_point start = Clock::now();
    placed.Show(caption);
    const Clock::time_point shown = Clock::now();
    DrawTextPass(image, pass);
    benchmark::DoNotOptimize(image.constBits());
    const Clock::time_point end = Clock::now();
    times.Add("fresh", shown - start);
    times.Add("draw_text", end - shown);
    ++pass;
  }
  std::map<std::string, double> medians = times.Report(state);
  state.counters["ratio"] = medians["fresh"] / medians["draw_text"];
}
BENCHMARK(BM_FreshRunsAgainstDrawText)->Apply(scrivet_bench::FixedIterations);

}  // namespace

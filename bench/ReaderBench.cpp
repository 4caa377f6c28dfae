// Time and memory of the .ppt reader's import: over generated decks of
// growing size, so that growth shows (the time and the bytes per slide or
// per text should stay flat, and the fitted complexity be linear), and over
// every deck of the corpus, with the ratio of the memory an import needs to
// the size of its file.
//
// Memory is what the import allocates through operator new (the counting
// allocator of this program), not the process's resident size, so that the
// figures repeat from run to run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CountedImport.h"
#include "bench/GeneratedDeck.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

const std::u16string& ExportFolder() {
  static const std::u16string folder = [] {
    fs::path dir = fs::temp_directory_path() / "reader_bench";
    fs::create_directories(dir);
    std::string s = dir.string();
    return std::u16string(s.begin(), s.end());
  }();
  return folder;
}

// The deck of the shape asked for last: a deck is built once, outside the
// timing, and the one before is let go first (the largest are some hundred
// megabytes).
const Bytes& Deck(const deckgen::DeckShape& shape) {
  static deckgen::DeckShape built{-1, -1};
  static Bytes deck;
  if (built.slides != shape.slides || built.bodyTexts != shape.bodyTexts) {
    Bytes().swap(deck);
    deck = deckgen::BuildDeck(shape);
    built = shape;
  }
  return deck;
}

benchmark::Counter Bytes1024(double v) {
  return benchmark::Counter(v, benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
}

// Imports the file once an iteration; the model's release is left out of
// the time. Returns the last import (without its model), or an error.
CountedImport TimeImports(benchmark::State& state, const Bytes& file, int expectedSlides = -1) {
  CountedImport last;
  for (auto _ : state) {
    CountedImport run = ImportCounted(file, ExportFolder());
    state.PauseTiming();
    int slides = run.presentation ? run.presentation->slides.Count() : 0;
    if (run.error.empty() && expectedSlides >= 0 && slides != expectedSlides)
      run.error = "imported " + std::to_string(slides) + " of " + std::to_string(expectedSlides) + " slides";
    run.presentation.reset();
    last = std::move(run);
    state.ResumeTiming();
    if (!last.error.empty()) break;
  }
  return last;
}

// A generated deck: items are its slides or its texts.
void ReportGrowth(benchmark::State& state, const Bytes& deck, const CountedImport& run, int64_t items,
                  const std::string& item) {
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  double n = double(items);
  state.SetComplexityN(items);
  state.counters[item + "s"] = n;
  state.counters["deck"] = Bytes1024(double(deck.size()));
  state.counters["peak"] = Bytes1024(double(run.peakBytes));
  state.counters["peak/" + item] = Bytes1024(double(run.peakBytes) / n);
  state.counters["allocs/" + item] = double(run.allocations) / n;
  state.counters["time/" + item] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Decks of N slides, each with a title, three body texts with bullet
// information, one of them with a hyperlink, and a text box of its own.
void BM_ImportSlides(benchmark::State& state) {
  int slides = int(state.range(0));
  const Bytes& deck = Deck({slides, 3});
  CountedImport run = TimeImports(state, deck, slides);
  ReportGrowth(state, deck, run, slides, "slide");
}

// Decks of N outline texts, a hundred a slide (a title and 99 body texts
// with bullet information), and a text box of each slide's own.
void BM_ImportTexts(benchmark::State& state) {
  int texts = int(state.range(0));
  const Bytes& deck = Deck({texts / 100, 99});
  CountedImport run = TimeImports(state, deck, texts / 100);
  ReportGrowth(state, deck, run, texts, "text");
}

BENCHMARK(BM_ImportSlides)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ImportTexts)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

struct CorpusDeck {
  std::string name;
  Bytes bytes;
};

std::vector<CorpusDeck>& Corpus() {
  static std::vector<CorpusDeck> decks;
  return decks;
}

void ReportDeck(benchmark::State& state, size_t size, const CountedImport& run) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
  state.counters["size"] = Bytes1024(double(size));
  state.counters["peak"] = Bytes1024(double(run.peakBytes));
  state.counters["peak/size"] = size ? double(run.peakBytes) / double(size) : 0;
}

// One deck of the corpus. A deck that does not import (encrypted, older
// format, damaged) is reported as such, with no figures.
void BM_CorpusDeck(benchmark::State& state, const CorpusDeck* deck) {
  CountedImport run = TimeImports(state, deck->bytes);
  if (!run.error.empty()) {
    state.SkipWithError(("does not import: " + run.error).c_str());
    return;
  }
  ReportDeck(state, deck->bytes.size(), run);
}

// The whole corpus one deck after the other; the highest ratio of peak to
// size and its deck. Decks that do not import count with the time they
// take to fail.
void BM_CorpusAll(benchmark::State& state) {
  size_t total = 0, worstPeak = 0;
  double worst = 0;
  std::string worstName;
  for (auto _ : state) {
    for (const CorpusDeck& d : Corpus()) {
      CountedImport run = ImportCounted(d.bytes, ExportFolder());
      state.PauseTiming();
      run.presentation.reset();
      double ratio = d.bytes.empty() ? 0 : double(run.peakBytes) / double(d.bytes.size());
      if (ratio > worst) worst = ratio, worstName = d.name;
      worstPeak = std::max(worstPeak, run.peakBytes);
      state.ResumeTiming();
    }
  }
  for (const CorpusDeck& d : Corpus()) total += d.bytes.size();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
  state.counters["decks"] = double(Corpus().size());
  state.counters["size"] = Bytes1024(double(total));
  state.counters["max peak"] = Bytes1024(double(worstPeak));
  state.counters["max peak/size"] = worst;
  state.SetLabel("highest peak/size: " + worstName);
}

// One benchmark a deck of the corpus, in name order, then the whole corpus;
// none when the corpus is absent.
void RegisterCorpus() {
  fs::path dir = fs::path(FW_CORPUS_DIR) / "ppt";
  if (!fs::is_directory(dir)) {
    std::fprintf(stderr, "reader_bench: no corpus at %s; only generated decks are measured\n",
                 dir.string().c_str());
    return;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".ppt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  Corpus().reserve(files.size());
  for (const fs::path& f : files) Corpus().push_back({f.filename().string(), ReadFileBytes(f.string())});
  for (const CorpusDeck& d : Corpus())
    benchmark::RegisterBenchmark(("BM_CorpusDeck/" + d.name).c_str(), BM_CorpusDeck, &d)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
  benchmark::RegisterBenchmark("BM_CorpusAll", BM_CorpusAll)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterCorpus();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

/*
 * Remembers pictures by content and keeps what was made of them. RecipeOf turns bytes into a short
 * name, under which facts and pixels are then stored and looked up; bitmaps have keys of their
 * own. Pixels and bitmaps sit in two least-recently-used lists with separate byte budgets, while
 * facts live as long as their picture's entry. One mutex guards all of it: the public methods take
 * it, and Put and Get rely on it being held.
 */
#include "converter/media/PictureStore.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace img = platform::imaging;

namespace {

// What the run keeps: the pixels of the last pictures made (a picture shown
// in colour and in grey is decoded once), the bitmaps of a deck's pictures
// (about the size they take in the output), and the bytes of the last few
// thousand pictures, by which they are known again. What is kept adds to
// the run's peak memory: the budgets stay well inside what a conversion may
// take beyond its deck (bench/README.md).
constexpr std::size_t kPixelBudget = 8u << 20;
constexpr std::size_t kBitmapBudget = 12u << 20;
constexpr std::size_t kMaxPictures = 4096;

// Counts four bytes for each element of Pixels() and one more for each pixel of the area, so 100 x
// 50 with 5000 elements costs 25000. A null image costs nothing.
std::size_t PixelBytes(const std::shared_ptr<const img::Image>& image) {
  return image ? image->Pixels().size() * 4 + static_cast<std::size_t>(image->Width()) * image->Height() : 0;
}

std::size_t BitmapBytes(const std::shared_ptr<const PackedBitmap>& bitmap) {
  return bitmap ? bitmap->Bytes() : 0;
}

}  // namespace

// A picture that exists has succeeded, so error stays empty.
PictureFacts PictureFacts::Of(const img::Image& image) {
  PictureFacts f;
  f.ok = true;
  f.width = image.Width(), f.height = image.Height();
  f.format = image.Format();
  f.hasAlpha = image.HasAlpha(), f.grey = image.IsGrey();
  f.damage = image.Damage();
  return f;
}

PictureStore& PictureStore::Run() {
  // Allocated once and not deleted, so the store can still be used while other static objects are
  // being destroyed at exit.
  static PictureStore* store = new PictureStore(kPixelBudget, kBitmapBudget, kMaxPictures);
  return *store;
}

// At least one picture is kept; with a limit of 0, RecipeOf would drop the entry it had just
// added.
PictureStore::PictureStore(std::size_t pixelBudget, std::size_t bitmapBudget, std::size_t maxPictures)
    : pixelBudget_(pixelBudget), bitmapBudget_(bitmapBudget), maxPictures_(std::max<std::size_t>(1, maxPictures)) {}

std::string PictureStore::RecipeOf(std::span<const std::uint8_t> bytes) {
  const std::size_t hash =
      std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::lock_guard<std::mutex> g(lock_);
  auto [first, last] = contents_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const std::vector<std::uint8_t>& known = *it->second.first;
    // The hash only narrows the search, and equal hashes with different bytes get different
    // numbers. The empty case is tested first because memcmp must not be given null pointers.
    if (known.size() == bytes.size() && (bytes.empty() || std::memcmp(known.data(), bytes.data(), bytes.size()) == 0))
      return "P" + std::to_string(it->second.second) + ":";
  }
  // Numbers are not reused, even after Clear, so a recipe still held by a caller cannot come to
  // mean another picture.
  const std::uint64_t id = nextContent_++;
  contents_.emplace(hash, std::make_pair(std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), id));
  contentOrder_.push_back(hash);
  while (contents_.size() > maxPictures_) {
    // The oldest picture is forgotten with the facts of its steps.
    const std::size_t oldest = contentOrder_.front();
    contentOrder_.pop_front();
    auto range = contents_.equal_range(oldest);
    // Several pictures can share this hash; the smallest number among them is the oldest.
    auto victim = std::min_element(range.first, range.second,
                                   [](const auto& a, const auto& b) { return a.second.second < b.second.second; });
    if (victim == range.second) continue;
    // The colon closes the number, so "P1:" does not also match the recipes of "P12:". Kept pixels
    // and bitmaps are not touched here; their own budgets retire them.
    const std::string prefix = "P" + std::to_string(victim->second.second) + ":";
    contents_.erase(victim);
    // The map is sorted, so the recipes with this prefix lie next to each other.
    auto from = facts_.lower_bound(prefix);
    auto to = from;
    while (to != facts_.end() && to->first.compare(0, prefix.size(), prefix) == 0) ++to;
    facts_.erase(from, to);
  }
  return "P" + std::to_string(id) + ":";
}

std::optional<PictureFacts> PictureStore::Facts(const std::string& recipe) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = facts_.find(recipe);
  if (it == facts_.end()) return std::nullopt;
  return it->second;
}

void PictureStore::SetFacts(const std::string& recipe, PictureFacts facts) {
  std::lock_guard<std::mutex> g(lock_);
  facts_[recipe] = std::move(facts);
}

template <class T, class Size>
void PictureStore::Put(Lru<T>& lru, const std::string& key, T value, std::size_t budget, Size size) {
  // Measured before value is moved into the list.
  const std::size_t bytes = size(value);
  if (bytes > budget) return;  // larger than everything kept: not kept
  if (auto it = lru.at.find(key); it != lru.at.end()) {
    // The replaced entry's size is taken off first, so bytes stays the sum of what the list holds.
    lru.bytes -= size(it->second->second);
    lru.order.erase(it->second);
    lru.at.erase(it);
  }
  lru.order.emplace_front(key, std::move(value));
  lru.at[key] = lru.order.begin();
  lru.bytes += bytes;
  // Drops from the back until the total fits. With a budget of 100, entries of 60 (oldest) and 30
  // and a new one of 50, the total of 140 falls to 80 and the loop stops. The new entry fits by
  // itself, so it is not reached.
  while (lru.bytes > budget) {
    auto& oldest = lru.order.back();
    lru.bytes -= size(oldest.second);
    // The key is read from the list node, so the node must go last.
    lru.at.erase(oldest.first);
    lru.order.pop_back();
  }
}

template <class T>
std::optional<T> PictureStore::Get(Lru<T>& lru, const std::string& key) {
  auto it = lru.at.find(key);
  if (it == lru.at.end()) return std::nullopt;
  // Splicing moves the node without invalidating its iterator, so the index needs no update.
  lru.order.splice(lru.order.begin(), lru.order, it->second);
  return it->second->second;
}

std::shared_ptr<const img::Image> PictureStore::Pixels(const std::string& recipe) {
  std::lock_guard<std::mutex> g(lock_);
  // A miss gives null. A picture handed out stays alive through its shared pointer even if it is
  // evicted later.
  return Get(pixels_, recipe).value_or(nullptr);
}

void PictureStore::KeepPixels(const std::string& recipe, std::shared_ptr<const img::Image> image) {
  std::lock_guard<std::mutex> g(lock_);
  Put(pixels_, recipe, std::move(image), pixelBudget_, PixelBytes);
}

std::shared_ptr<const PackedBitmap> PictureStore::Bitmap(const std::string& key) {
  std::lock_guard<std::mutex> g(lock_);
  return Get(bitmaps_, key).value_or(nullptr);
}

void PictureStore::KeepBitmap(const std::string& key, std::shared_ptr<const PackedBitmap> bitmap) {
  std::lock_guard<std::mutex> g(lock_);
  Put(bitmaps_, key, std::move(bitmap), bitmapBudget_, BitmapBytes);
}

PictureStore::Work PictureStore::Done() const {
  std::lock_guard<std::mutex> g(lock_);
  return work_;
}

void PictureStore::CountDecode() {
  std::lock_guard<std::mutex> g(lock_);
  ++work_.decoded;
}
void PictureStore::CountResize() {
  std::lock_guard<std::mutex> g(lock_);
  ++work_.resized;
}
void PictureStore::CountGrey() {
  std::lock_guard<std::mutex> g(lock_);
  ++work_.greyed;
}
void PictureStore::CountPack() {
  std::lock_guard<std::mutex> g(lock_);
  ++work_.packed;
}

void PictureStore::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  contents_.clear();
  contentOrder_.clear();
  facts_.clear();
  // Replacing the whole structure resets list, index and byte count together.
  pixels_ = {};
  bitmaps_ = {};
  work_ = {};
}

// Facts remain, so a recipe may have facts but no pixels.
void PictureStore::DropPixels() {
  std::lock_guard<std::mutex> g(lock_);
  pixels_ = {};
}

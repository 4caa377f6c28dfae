#pragma once
// What the run has made of its pictures, so that a picture shown by many
// shapes, slides and movies is decoded, resized and compressed once: the
// facts of each picture (size, format, damage) after each step, the pixels
// of the steps, and the finished bitmap data. A picture is named by its
// bytes (compared in full, never by a checksum alone) and then by the steps
// made of it, in order (its recipe). Pixels and bitmaps are kept within a
// budget of bytes, the least recently used given up first; a picture given
// up is made again when it comes back, as it was made the first time.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/imaging/Image.h"

// The facts of a picture after a step, or why the step failed.
struct PictureFacts {
  bool ok = false;
  std::string error;  // when not ok
  int width = 0, height = 0;
  platform::imaging::PixelFormat format = platform::imaging::PixelFormat::Argb32;
  bool hasAlpha = false, grey = false;
  std::string damage;
  static PictureFacts Of(const platform::imaging::Image& image);
};

// A finished bitmap character's data: lossless (compressed pixels) or JPEG.
struct PackedBitmap {
  bool lossless = true;
  bool alpha = false;  // lossless: DefineBitsLossless2; JPEG: an alpha plane
  std::uint8_t format = 5;
  int width = 0, height = 0, colourCount = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> zlib;  // lossless: table and pixels
  std::vector<std::uint8_t> jpeg, alphaPlane;
  std::size_t Bytes() const { return (zlib ? zlib->size() : 0) + jpeg.size() + alphaPlane.size(); }
};

class PictureStore {
public:
  // The store of the process (one conversion a process).
  static PictureStore& Run();
  PictureStore(std::size_t pixelBudget, std::size_t bitmapBudget, std::size_t maxPictures);

  // The recipe of picture bytes before any step: the same bytes give the
  // same recipe for the run.
  std::string RecipeOf(std::span<const std::uint8_t> bytes);

  std::optional<PictureFacts> Facts(const std::string& recipe);
  void SetFacts(const std::string& recipe, PictureFacts facts);
  std::shared_ptr<const platform::imaging::Image> Pixels(const std::string& recipe);
  void KeepPixels(const std::string& recipe, std::shared_ptr<const platform::imaging::Image> image);
  std::shared_ptr<const PackedBitmap> Bitmap(const std::string& key);
  void KeepBitmap(const std::string& key, std::shared_ptr<const PackedBitmap> bitmap);

  // The work done so far, for tests and the benchmark.
  struct Work {
    std::size_t decoded = 0, resized = 0, greyed = 0, packed = 0;
  };
  Work Done() const;
  void CountDecode(), CountResize(), CountGrey(), CountPack();
  // Forgets everything, or only the pixels kept (tests).
  void Clear();
  void DropPixels();

private:
  template <class T>
  struct Lru {
    std::list<std::pair<std::string, T>> order;  // most recent first
    std::unordered_map<std::string, typename std::list<std::pair<std::string, T>>::iterator> at;
    std::size_t bytes = 0;
  };
  template <class T, class Size>
  static void Put(Lru<T>& lru, const std::string& key, T value, std::size_t budget, Size size);
  template <class T>
  static std::optional<T> Get(Lru<T>& lru, const std::string& key);

  mutable std::mutex lock_;
  std::size_t pixelBudget_, bitmapBudget_, maxPictures_;
  // Bytes by a hash of them; each entry's number names it in recipes.
  std::unordered_multimap<std::size_t, std::pair<std::shared_ptr<const std::vector<std::uint8_t>>, std::uint64_t>>
      contents_;
  std::list<std::size_t> contentOrder_;  // hashes, oldest first, to bound the table
  std::uint64_t nextContent_ = 1;
  std::map<std::string, PictureFacts> facts_;
  Lru<std::shared_ptr<const platform::imaging::Image>> pixels_;
  Lru<std::shared_ptr<const PackedBitmap>> bitmaps_;
  Work work_;
};

// The test output type: one movie per slide ("slide_%03d.swf" by position),
// an empty "master_slide.swf" and "slides.txt", which lists the slide
// movies for a simple player; then every listed slide's shapes as element
// movies of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "converter/reader/List.h"
#include "converter/reader/Object.h"

class Presentation;
class Slide;

// How a slide is exported: the whole slide into one element list, and its
// shapes into movies of their own.
struct SlideMovieExports {
  std::function<void(Presentation&, Slide&, List&)> whole;
  std::function<void(Presentation&, Slide&)> separately;
};
// The slide export of the converter.
SlideMovieExports DefaultSlideMovieExports();

class SwfSlide : public Object {
public:
  // Keeps the slide's id as its number and exports the slide's tags.
  SwfSlide(Slide& slide, Presentation& presentation, const SlideMovieExports& exports);
  // Writes "slide_%03d.swf" (number) into the export folder; a slide
  // without tags writes nothing.
  void Publish(Presentation& presentation);

  int number = 0;
  List tags;  // SwfObjectItem entries
};

class SwfPresentation : public Object {
public:
  SwfPresentation(Presentation& presentation, SlideMovieExports exports);
  ~SwfPresentation() override;

  // Every slide movie (numbered by position), "master_slide.swf" and
  // "slides.txt".
  void Publish();
  // The shapes of every slide not hidden in the slide show.
  void PublishSeparately();

  // The text of slides.txt for a number of slides.
  static std::string SlidesText(int count);
  const std::vector<std::unique_ptr<SwfSlide>>& Slides() const { return slides_; }

private:
  Presentation& presentation_;
  SlideMovieExports exports_;
  std::vector<std::unique_ptr<SwfSlide>> slides_;
};

// A slide rendered alone: the master's shapes and background switched off
// and a background colour of its own.
#include <gtest/gtest.h>

#include "platform/powerpoint/PowerPoint.h"

namespace pp = platform::powerpoint;
namespace com = platform::com;

TEST(SlideBackground, OwnBackgroundOnlyOnceTheMastersIsOff) {
  auto app = std::make_shared<pp::Application>();
  auto p = app->Add(false);
  auto slide = p->AddSlide(1, 12);
  // The fill is fetched once, before the switch, and used on both sides of it, so the test also
  // shows that the object looks at the slide's state at each call rather than when it was made.
  com::DispatchPtr fill = com::Get(com::Get(slide, u"Background").ToObject(), u"Fill").ToObject();
  EXPECT_THROW(com::Call(fill, u"Solid"), com::ComError) << "the slide follows the master's background";
  EXPECT_EQ(com::Get(fill, u"Type").ToLong(), -2);

  com::Put(slide, u"FollowMasterBackground", com::Variant::I4(0));
  com::Put(slide, u"DisplayMasterShapes", com::Variant::I4(0));
  com::Call(fill, u"Solid");
  com::Put(com::Get(fill, u"ForeColor").ToObject(), u"RGB", com::Variant::I4(0x00FF00));
  // The values put through the scripting interface are checked in the slide's own fields too,
  // since a getter alone could echo a value that never reached them.
  EXPECT_FALSE(slide->followMasterBackground);
  EXPECT_FALSE(slide->displayMasterShapes);
  EXPECT_EQ(slide->backgroundColor, 0x00FF00u);
  EXPECT_EQ(com::Get(fill, u"Type").ToLong(), 1);
  EXPECT_EQ(com::Get(slide, u"DisplayMasterShapes").ToLong(), 0);
  // A negative colour must be refused with an error.
  EXPECT_THROW(com::Put(com::Get(fill, u"ForeColor").ToObject(), u"RGB", com::Variant::I4(-1)),
               com::ComError);
  EXPECT_FALSE(p->saved);
}

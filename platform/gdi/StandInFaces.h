#pragma once
// The fixed font files behind the faces Windows fonts are drawn with (inside
// the gdi layer only). Which file a face comes from must not depend on what
// else the machine has installed: fontconfig's own choice changes when, say,
// a second Liberation package or an office suite brings fonts of the same
// family, and with it every outline and advance the converter writes.
#include <string>

namespace platform::gdi {

// The family a face the system lacks is drawn with when the file tells
// nothing of its kind, and the families of the kinds it may tell: a roman
// (serif) face, a swiss (sans serif) one, a modern or fixed-pitch one.
inline constexpr char kDefaultFamily[] = "DejaVu Sans";
inline constexpr char kSerifFamily[] = "Liberation Serif";
inline constexpr char kSansFamily[] = "Liberation Sans";
inline constexpr char kMonoFamily[] = "Liberation Mono";

// The file of a stand-in family (one of the families of Debian's
// fonts-liberation, fonts-dejavu-core and
// fonts-crosextra-carlito and -caladea, compared without regard to case)
// for a weight and slant. A weight above 550 takes the bold file, as
// Windows takes the nearer of regular and bold; where the package has no
// italic file the upright one of that weight is used. Empty when the family
// is none of these or its file is not on the machine.
std::string StandInFile(const std::string& family, int weight, bool italic);

}  // namespace platform::gdi

// The Flash player as a dispatch object with the player's own member
// identifiers (Movie 102, Play 112, TGotoLabel 144, SetVariable 151,
// GetVariable 152, TSetProperty 153, TGetProperty 154, FlashVars 170 and
// the display properties the hosts write), and the stand-in that answers
// them without a screen:
// - a Movie write loads the file the path or "file:///" address names (its
//   "?a=b&..." query sets variables, URL-decoded); the movie's first-frame
//   constant variables are set, its labels known;
// - variables are kept; "$version" answers "LNX <major>,0,0,0" with the
//   major version from the settings store (default 10); GetVariable of an
//   unknown variable fails, as does TGotoLabel of an unknown label;
// - every call is written to the call log;
// - a test script attached to a movie path runs on its load, its label
//   jumps, variable writes and the clock's ticks (one per frame while it
//   plays), standing for the movie's own code.
// The stand-in is the player's class "ShockwaveFlash.ShockwaveFlash".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Classes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleControl.h"
#include "platform/flash/SwfMovie.h"

namespace platform::flash {

extern const char16_t kPlayerClsid[];
extern const char16_t kPlayerProgId[];
// Event identifiers of the player.
constexpr com::DISPID kEventFSCommand = 150;
constexpr com::DISPID kEventReadyStateChange = -609;
constexpr com::DISPID kEventProgress = 1958;

// Where the major version the stand-in reports is kept (current user, a
// number or decimal text).
extern const char16_t kVersionKey[];
extern const char16_t kVersionValue[];

class Player;

struct ScriptEvent {
  enum Kind { Load, Label, Variable, Tick } kind;
  std::u16string name, value;  // label; variable name and value
};
using Script = std::function<void(Player& player, const ScriptEvent& event)>;

// Attaches a script to the movie of that path (a path, as the Movie value
// names it after "file:///" and before "?"); an empty script removes it.
void AttachScript(const std::u16string& moviePath, Script script);
void ClearScripts();

// Every call of every stand-in player, "<member> <arguments>" each.
const std::vector<std::u16string>& CallLog();
void ClearCallLog();

class Player : public com::DispatchObject, public com::EventSource {
public:
  Player();
  ~Player() override;

  // The movie address last written, the file it named and what was read
  // of it (loaded is false when the file could not be read as a movie).
  const std::u16string& MovieUrl() const { return url_; }
  const std::u16string& MoviePath() const { return path_; }
  bool Loaded() const { return loaded_; }
  const SwfMovie& Movie() const { return movie_; }
  int CurrentFrame() const { return frame_; }
  bool Playing() const { return playing_; }
  // Variables as the movie holds them.
  std::u16string Variable(const std::u16string& name) const;
  bool HasVariable(const std::u16string& name) const { return vars_.count(name) > 0; }
  // For scripts: changes a variable as the movie's code would (no event).
  void SetMovieVariable(const std::u16string& name, const std::u16string& value) { vars_[name] = value; }
  // Sends FSCommand(command, args) to the hosts that listen.
  void SendFSCommand(const std::u16string& command, const std::u16string& args);
  com::ConnectionPoint& Events() { return events_; }
  com::ConnectionPoint& EventPoint() override { return events_; }
  // A display property as last written (empty when never written).
  com::Variant Property(com::DISPID id) const;

private:
  void Load(const std::u16string& url);
  void Run(const ScriptEvent& event);
  void StartTicks();
  void StopTicks();
  std::u16string url_, path_;
  bool loaded_ = false, playing_ = false;
  SwfMovie movie_;
  int frame_ = 0;
  std::map<std::u16string, std::u16string> vars_;
  std::map<com::DISPID, com::Variant> props_;
  std::map<std::pair<std::u16string, int32_t>, std::u16string> targetProps_;
  com::ConnectionPoint events_;
  int timer_ = 0;
};

// The class factory of the stand-in (the player module hands it out).
com::ClassFactory& PlayerFactory();
// Registers the player for this process only (tests, hosts that carry it).
void RegisterPlayerForProcess();

}  // namespace platform::flash

namespace platform::flash {
// Registers the player's class with its module file (what an installation
// does); the player counts as installed from then on.
bool RegisterPlayerModule(const std::u16string& modulePath);
}  // namespace platform::flash

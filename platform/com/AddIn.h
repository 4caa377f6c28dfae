// The interface a host calls on an add-in it has loaded: connection at
// start-up or later, updates of the add-in list, start-up complete, the
// beginning of shutdown and disconnection. Every method returns a result
// code. The array arguments of the host are passed as a list of variants.
#pragma once

#include "platform/com/Dispatch.h"

namespace platform::com {

// How the add-in was connected: at host start-up, after start-up, from an
// outside program, from the command line.
enum ConnectMode : int32_t {
  kConnectAfterStartup = 0,
  kConnectStartup = 1,
  kConnectExternal = 2,
  kConnectCommandLine = 3
};
// Why it is disconnected: host shutdown, by the user.
enum DisconnectMode : int32_t { kDisconnectHostShutdown = 0, kDisconnectUserClosed = 1 };

class AddIn {
public:
  virtual ~AddIn() = default;
  virtual HRESULT OnConnection(const DispatchPtr& application, int32_t connectMode,
                               const DispatchPtr& addInInstance, Args& custom) = 0;
  virtual HRESULT OnDisconnection(int32_t removeMode, Args& custom) = 0;
  virtual HRESULT OnAddInsUpdate(Args& custom) = 0;
  virtual HRESULT OnStartupComplete(Args& custom) = 0;
  virtual HRESULT OnBeginShutdown(Args& custom) = 0;
};

}  // namespace platform::com

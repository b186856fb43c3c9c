// The client's table as the frame loop and the button pass call it: the same
// members, each of which answers as a member the client left empty once the
// record's `running` is cleared, without reaching the client. A shutdown
// from another thread then waits for the call in progress and no other,
// however many calls the frame or the action still had to make; what they
// make of the failed answers is never shown. freeMemory still reaches the
// client, so that what it handed out goes back.
//
// The table has no room for a context, so its members find the record in one
// place of the module's, which a ClientCut takes for its scope. Scopes nest
// on one thread; the table is valid only within the scope, and only on the
// thread that made it. A second thread drawing meanwhile (tests run records
// side by side) gets the record's own table, uncut, and stops between steps
// only.
#pragma once

#include "host/host_functions.h"

struct PluginState;

class ClientCut {
  public:
    explicit ClientCut(const PluginState& p);
    ~ClientCut();
    ClientCut(const ClientCut&) = delete;
    ClientCut& operator=(const ClientCut&) = delete;

    const TS3Functions& table() const { return table_; }

  private:
    TS3Functions table_;
    // Whether this scope cuts, took the place first, and what it replaced.
    bool cutting_ = false;
    bool owner_ = false;
    const PluginState* outer_ = nullptr;
};

#pragma once
// meridox-server notify: the chat notices that wait in a company's outbox.
#include "platform/db/ServerName.h"

#include <QStringList>

namespace meridox::server {

// The usage lines of the command, for the tool's help.
extern const char* const NotifyUsage;

// Sends what waits in the outbox of `company` on `target` (with `listOnly`, shows it) and
// returns the exit status.
int notify(const db::ServerName& target, const QString& company, bool listOnly);

// Runs `notify [--list] TARGET COMPANY` (args without the program and the command word).
// Returns the exit status, or -1 when the arguments are not the command's.
int notifyCommand(const QStringList& args);

} // namespace meridox::server

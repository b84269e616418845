#pragma once
// Whether a database server answers at all, asked before connecting to a
// server across the network (the head office), so that an office that is
// down costs a bounded wait and no error window.
#include "platform/db/ServerName.h"

#include <functional>

namespace meridox::db {

// One echo to the server: the round trip in milliseconds (0 or more), -1
// when no answer came within `timeoutMs` (no route, refused, unknown host),
// -2 when the test could not be made (no address to try). A PostgreSQL
// server is asked for a connection to its port (or its local socket); an
// embedded server answers when its folder can be read.
int echoServer(const ServerName& server, int timeoutMs);

// Up to `tries` echoes; the first answer counts. Tests put their own in place.
using EchoFunction = std::function<int(const ServerName& server, int timeoutMs)>;
int echoServer(const ServerName& server, int timeoutMs, int tries);
EchoFunction setEchoFunction(EchoFunction f);

} // namespace meridox::db

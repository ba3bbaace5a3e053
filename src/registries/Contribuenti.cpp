#include "registries/Contribuenti.h"

Contribuenti* Contribuenti::instance() { return platform::instanceOf<Contribuenti>(); }

Contribuenti::Contribuenti() : WorkingWindow(QStringLiteral("Contribuenti"), 502, 289) {}

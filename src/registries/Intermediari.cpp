#include "registries/Intermediari.h"

Intermediari* Intermediari::instance() { return platform::instanceOf<Intermediari>(); }

Intermediari::Intermediari() : WorkingWindow(QStringLiteral("Intermediari"), 502, 289) {}

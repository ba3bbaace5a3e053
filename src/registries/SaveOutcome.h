#pragma once

// How saving a registry record ended, for both registries.
enum class SaveOutcome {
    Saved,   // written and committed
    Refused, // nothing is written: the code is taken or the registry refused a write
    Gone,    // nothing is written: the record to change is no longer in the registry
};

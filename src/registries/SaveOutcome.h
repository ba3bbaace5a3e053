#pragma once

// How saving a registry record ended, for both registries. A change that could not read the record
// it changes writes nothing and gives the failure of that read instead (platform::Result).
enum class SaveOutcome {
    Saved,    // written and committed
    Refused,  // nothing is written: the code is taken or the registry refused a write
    Gone,     // nothing is written: the record to change is no longer in the registry
};

// How deleting a registry record ended, for both registries.
enum class RemoveOutcome {
    Removed,  // deleted and committed
    Gone,     // nothing to delete: no record has the code
    Refused,  // nothing is deleted: the registry refused the deletion, rolled back (the
              // connection holds the error)
};

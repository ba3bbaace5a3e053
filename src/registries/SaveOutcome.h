#pragma once

// How saving a registry record ended, for both registries.
enum class SaveOutcome {
    Saved,    // written and committed
    Refused,  // nothing is written: the code is taken or the registry refused a write
    Gone,     // nothing is written: the record to change is no longer in the registry
    Unread,   // nothing is written: the record to change could not be read (the connection holds
              // the error)
};

// How deleting a registry record ended, for both registries.
enum class RemoveOutcome {
    Removed,  // deleted and committed
    Gone,     // nothing to delete: no record has the code
    Unread,   // nothing is deleted: the record could not be read (the connection holds the error)
    Refused,  // nothing is deleted: the registry refused the deletion, rolled back (the
              // connection holds the error)
};

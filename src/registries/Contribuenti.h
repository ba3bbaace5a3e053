/*
 * Declares the taxpayer list window, which overrides the base's reading, removing and form
 * opening.
 */
#pragma once

#include "registries/RegistryList.h"

// The taxpayer list: every taxpayer by code and name.
class Contribuenti : public RegistryList {
    Q_OBJECT
public:
    static Contribuenti* instance();

    platform::ListBox* lbContrib;

    void lbContrib_Change();
    void lbContrib_DoubleClick();

protected:
    platform::Result<std::vector<RegistryRow>> readRows() override;
    platform::Result<RemoveOutcome> removeRecord(const QString& code) override;
    void showForm() override;

private:
    // instanceOf builds the window with new, so it needs the private constructor.
    friend Contribuenti* platform::instanceOf<Contribuenti>();
    Contribuenti();
};

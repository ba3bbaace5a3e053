#pragma once

#include "registries/RegistryList.h"

// The intermediary list: every intermediary by code and C.A.F. register number.
class Intermediari : public RegistryList {
    Q_OBJECT
public:
    static Intermediari* instance();

    platform::ListBox* lbIntermed;

    void lbIntermed_Change();
    void lbIntermed_DoubleClick();

protected:
    platform::Result<std::vector<RegistryRow>> readRows() override;
    platform::Result<RemoveOutcome> removeRecord(const QString& code) override;
    void showForm() override;

private:
    friend Intermediari* platform::instanceOf<Intermediari>();
    Intermediari();
};

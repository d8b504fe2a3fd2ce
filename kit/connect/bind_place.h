#pragma once

#include <QString>

// A branch an administrator may pair devices in.
struct KelmarBindBranch
{
    QString id;
    QString name;

    bool operator==(const KelmarBindBranch &) const = default;
};

// What a paired screen will show: "KDS_STATION:" followed by a production station's id,
// "ASSEMBLY" or "STATUS_BOARD", with its display name.
struct KelmarBindOption
{
    QString kind;
    QString name;

    bool operator==(const KelmarBindOption &) const = default;
};

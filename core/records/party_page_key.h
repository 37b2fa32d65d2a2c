#pragma once
// Where one page of the customers or the suppliers ends.
#include <QString>

// The last row of a page, in the lists' order: name without regard to Latin
// case, then id. The next page starts after it.
struct PartyPageKey
{
    QString name;
    qint64 id = 0;

    // The key of a Customer or a Supplier.
    template <typename Party>
    static PartyPageKey of(const Party& party)
    {
        return {party.name, party.id.value_or(0)};
    }
};

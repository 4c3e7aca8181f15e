/*
 * Turns one place record into an answer sentence, into JSON and back, and into a hash. toJson()
 * and fromJson() have to agree on key names and on which fields may be left out, since a required
 * key that is not written makes the stored record unreadable. Decoding goes through one
 * PayloadCoding::Reader, which yields a record only if every read succeeded.
 */
#include "PlacePayload.h"

#include "PayloadCoding.h"

#include "Platform/Text/NumberFormat.h"

namespace {

constexpr int CoordinateDecimals = 4;

} // namespace

QString PlacePayload::shortAnswer() const
{
    // An empty address counts as none, so the coordinates are shown instead of a dangling dash.
    if (address && !address->isEmpty())
        return name + u" — "_qs + *address + u'.';
    return u"%1 (%2, %3)."_qs.arg(name, NumberFormat::fixed(latitude, CoordinateDecimals),
                                  NumberFormat::fixed(longitude, CoordinateDecimals));
}

QJsonObject PlacePayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"name"_qs, name},
        {u"latitude"_qs, latitude},
        {u"longitude"_qs, longitude},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"address"_qs, address);
    insertIfPresent(object, u"mapsURL"_qs, mapsURL);
    insertIfPresent(object, u"osmURL"_qs, osmURL);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<PlacePayload> PlacePayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // Members in a braced list are initialized in order, so with several bad fields the error
    // names the one declared first in the struct.
    PlacePayload payload {
        .schema = reader.string(u"schema"_qs),
        .name = reader.string(u"name"_qs),
        .address = reader.optionalString(u"address"_qs),
        .latitude = reader.number(u"latitude"_qs),
        .longitude = reader.number(u"longitude"_qs),
        .mapsURL = reader.optionalUrl(u"mapsURL"_qs),
        .osmURL = reader.optionalUrl(u"osmURL"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

size_t qHash(const PlacePayload &p, size_t seed)
{
    using namespace PayloadCoding;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.name);
    seed = hashOptional(p.address, seed);
    // hashNumber() folds −0 into 0; the two compare equal in operator==, so they must hash alike.
    seed = combine(seed, hashNumber(p.latitude, 0));
    seed = combine(seed, hashNumber(p.longitude, 0));
    seed = hashOptional(p.mapsURL, seed);
    seed = hashOptional(p.osmURL, seed);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}

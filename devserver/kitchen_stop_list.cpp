/*
 * Switches a menu line between sold and stopped, and lists a branch's menu with the state of each
 * line. The state lives in the Product record itself, so the list shows a switch at once. The
 * branch's devicesManageStopList setting both decides whether a device may switch and is reported
 * to the screens as canManage.
 */
#include "devserver/kitchen_stop_list.h"

#include "devserver/api_error.h"
#include "devserver/kitchen_model.h"
#include "devserver/kitchen_rules.h"
#include "devserver/texts.h"

#include <QJsonArray>

#include <algorithm>

namespace devserver {

QJsonObject KitchenStopList::setAvailability(const Actor &actor, const QString &variantId, bool stopped,
                                          const QString &reason, Change *change)
{
    Product *product = kitchen_.product(variantId);
    // A product of another branch looks to a device like one that does not exist; this comes
    // before the 403 below, which would confirm that it does.
    if (!product || (actor.isDevice() && product->restaurantId != actor.restaurantId))
        throw ApiError::notFound();
    const Restaurant *restaurant = kitchen_.restaurant(product->restaurantId);
    if (actor.isDevice() && restaurant && !restaurant->devicesManageStopList)
        throw ApiError::forbidden(texts::stopListClosed);
    product->stopped = stopped;
    // The reason goes when the dish comes back, so an old one cannot show up on an active line.
    product->stopReason = stopped ? reason : QString();
    // The caller may pass null when it has no screens to tell.
    if (change) {
        change->restaurantId = product->restaurantId;
        change->stopList = true;
    }
    return QJsonObject{{QStringLiteral("productVariantId"), product->variantId},
                       {QStringLiteral("name"), product->name},
                       {QStringLiteral("category"), product->category},
                       {QStringLiteral("status"), product->stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")},
                       {QStringLiteral("reason"), textOrNull(product->stopReason)}};
}

QJsonObject KitchenStopList::stopListJson(const QString &restaurantId) const
{
    const Restaurant *restaurant = kitchen_.restaurant(restaurantId);
    // A list of pointers, so sorting it leaves the model's own order alone.
    QList<const Product *> products = kitchen_.productsOf(restaurantId);
    std::stable_sort(products.begin(), products.end(), [](const Product *a, const Product *b) {
        // By category, then by name within it; lines equal in both keep the order in which
        // productsOf gave them.
        return a->category != b->category ? a->category < b->category : a->name < b->name;
    });
    QJsonArray items;
    for (const Product *product : products)
        items.append(QJsonObject{{QStringLiteral("productVariantId"), product->variantId},
                                 {QStringLiteral("name"), product->name},
                                 {QStringLiteral("category"), product->category},
                                 {QStringLiteral("status"), product->stopped ? QStringLiteral("STOP_LIST") : QStringLiteral("ACTIVE")},
                                 {QStringLiteral("reason"), textOrNull(product->stopReason)}});
    // For an unknown branch canManage is false.
    return QJsonObject{{QStringLiteral("canManage"), restaurant && restaurant->devicesManageStopList},
                       {QStringLiteral("items"), items}};
}

} // namespace devserver

/*
 * Keeps the server's network in a SQLite database, on disk or in memory. A list of table
 * descriptions binds each column to a record's field, and the same list creates the tables, writes
 * rows and reads them back. open() locks the folder, checks the file and makes the tables; load()
 * reads every row and then restores the network; save() writes, in one transaction, the rows that
 * differ from those last saved. load() and save() share a picture of the saved rows, positions and
 * events, which save() updates only after the commit.
 */
#include "devserver/store.h"

#include "devserver/network.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardPaths>

#include <functional>
#include <optional>
#include <type_traits>

namespace devserver {

namespace {

// ---- Values as the database holds them ------------------------------------------------------------------------

QVariant timeValue(const QDateTime &time)
{
    // Times are stored as milliseconds since 1970 in UTC, and an invalid time as NULL, so that
    // "not set" survives the round trip: Reader::time() turns NULL back into an invalid QDateTime
    // rather than into 1970.
    return time.isValid() ? QVariant(qint64(time.toMSecsSinceEpoch())) : QVariant();
}

// Gives whole numbers one QVariant type, LongLong. save() compares rows value by value and takes a
// saved position as real only when it has this type, so an int put in directly would be taken for
// a missing position.
QVariant number(qint64 value)
{
    return QVariant(value);
}

QVariant flag(bool value)
{
    return QVariant(qint64(value ? 1 : 0));
}

// QJsonObject keeps its keys sorted, so equal objects give equal text, and save() sees no change
// where there is none.
QString compact(const QJsonObject &object)
{
    if (object.isEmpty())
        return QStringLiteral("{}");
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QVariant listValue(const QStringList &list)
{
    if (list.isEmpty())
        return QStringLiteral("[]");
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// JSON text cannot carry raw bytes, so each entry goes through base64; Reader::bytesList() decodes
// it.
QVariant bytesListValue(const QList<QByteArray> &list)
{
    QJsonArray array;
    for (const QByteArray &bytes : list)
        array.append(QString::fromLatin1(bytes.toBase64()));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Writes only the fields that are set, because an unset field and one holding false or 0 mean
// different things on reading back. startLateAt has three cases: left out when unset, null when
// set to an invalid time, and otherwise a number of milliseconds. With late set to false and
// nothing else, the text is {"late":false}.
QVariant latenessValue(const Lateness &lateness)
{
    if (!lateness.visualState && !lateness.late && !lateness.lateMinutes && !lateness.startLateAt)
        return QStringLiteral("{}");
    QJsonObject object;
    if (lateness.visualState)
        object.insert(QStringLiteral("visualState"), *lateness.visualState);
    if (lateness.late)
        object.insert(QStringLiteral("late"), *lateness.late);
    if (lateness.lateMinutes)
        object.insert(QStringLiteral("lateMinutes"), *lateness.lateMinutes);
    if (lateness.startLateAt)
        object.insert(QStringLiteral("startLateAt"), lateness.startLateAt->isValid()
                                                         ? QJsonValue(double(lateness.startLateAt->toMSecsSinceEpoch()))
                                                         : QJsonValue(QJsonValue::Null));
    return compact(object);
}

// Reads the columns of one row, noting the first value that is not of its kind.
class Reader {
public:
    Reader(const QSqlQuery &query, const char *table) : query_(query), table_(table) {}

    QString text(int column) const { return query_.value(column).toString(); }
    QByteArray bytes(int column) const { return query_.value(column).toByteArray(); }

    // NULL reads as 0 without a problem, whereas text that is not a number notes one and reads as
    // 0 too. Reading goes on either way; the read function in load() looks at problem after the
    // row and gives up there.
    qint64 integer(int column)
    {
        const QVariant value = query_.value(column);
        if (value.isNull())
            return 0;
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok)
            wrong(column, "a whole number");
        return n;
    }
    bool truth(int column) { return integer(column) != 0; }
    QDateTime time(int column)
    {
        const QVariant value = query_.value(column);
        if (value.isNull())
            return {};
        bool ok = false;
        const qint64 ms = value.toLongLong(&ok);
        if (!ok)
            wrong(column, "a time");
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    // Empty or NULL text gives a null value, which toArray() and toObject() turn into an empty
    // list or object. Text that does not parse is noted as a problem, worded with kind.
    QJsonValue json(int column, const char *kind)
    {
        const QString value = text(column);
        if (value.isEmpty())
            return {};
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            wrong(column, kind);
            return {};
        }
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    QStringList list(int column)
    {
        QStringList list;
        for (const QJsonValue &item : json(column, "a JSON list").toArray())
            list.append(item.toString());
        return list;
    }
    QList<QByteArray> bytesList(int column)
    {
        QList<QByteArray> list;
        for (const QJsonValue &item : json(column, "a JSON list").toArray())
            list.append(QByteArray::fromBase64(item.toString().toLatin1()));
        return list;
    }
    QJsonObject object(int column) { return json(column, "a JSON object").toObject(); }
    // Tests for the key rather than for the value, so a field left out stays unset while a stored
    // false or 0 comes back as set. A null startLateAt comes back as a set but invalid time, the
    // way latenessValue() wrote it.
    Lateness lateness(int column)
    {
        const QJsonObject object = this->object(column);
        Lateness lateness;
        if (object.contains(QStringLiteral("visualState")))
            lateness.visualState = object.value(QStringLiteral("visualState")).toString();
        if (object.contains(QStringLiteral("late")))
            lateness.late = object.value(QStringLiteral("late")).toBool();
        if (object.contains(QStringLiteral("lateMinutes")))
            lateness.lateMinutes = object.value(QStringLiteral("lateMinutes")).toInt();
        if (object.contains(QStringLiteral("startLateAt"))) {
            const QJsonValue value = object.value(QStringLiteral("startLateAt"));
            lateness.startLateAt = value.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC)
                                                    : QDateTime();
        }
        return lateness;
    }

    // Empty while the row reads well; otherwise the first problem, such as "orders.created_at is
    // not a time". Later problems in the row do not overwrite it.
    QString problem;

private:
    void wrong(int column, const char *kind)
    {
        if (problem.isEmpty())
            problem = QStringLiteral("%1.%2 is not %3").arg(QLatin1String(table_), query_.record().fieldName(column),
                                                            QLatin1String(kind));
    }
    const QSqlQuery &query_;
    const char *table_;
};

// ---- Tables ---------------------------------------------------------------------------------------------------
// Each table is described once: its columns, each bound to a field of its record, so that the same description
// writes a record's row and reads it back. A positioned table keeps the order records were made in ("position",
// after the key); a table may have child rows (an order's lines), kept under their parent's key and position.

struct Column {
    const char *name;
    const char *type;
};

// A column bound to a field of the record R: its value as written, and how the value read back is put in.
template <typename R>
struct Field {
    Column column;
    std::function<QVariant(const R &)> write;
    std::function<void(R &, Reader &, int)> read;
};

// The columns of a record, in order (the key first), from its fields.
template <typename R>
struct Fields {
    QList<Field<R>> list;

    // Wraps a pointer to member with a converter for each direction, capturing both by value so
    // that the field can outlive this call. The stored value is write(r.*member), and read() gives
    // what is assigned back to the member; returning *this lets the add() calls chain.
    template <typename Value, typename Write, typename Read>
    Fields &bind(const char *name, const char *type, Value R::*member, Write write, Read read)
    {
        list.append(Field<R>{{name, type}, [member, write](const R &r) { return QVariant(write(r.*member)); },
                     [member, read](R &r, Reader &in, int c) { r.*member = read(in, c); }});
        return *this;
    }
    // The overload is picked by the type of the member, which settles both the SQL type and the
    // two converters. A member of a new type does not compile until there is an overload for it
    // here. A pointer to a base's member converts to one of R, which is how NumberedRestaurant
    // binds the fields of Restaurant.
    Fields &add(const char *name, QString R::*m)
    {
        return bind(name, "TEXT", m, [](const QString &v) { return v; }, [](Reader &in, int c) { return in.text(c); });
    }
    Fields &add(const char *name, QByteArray R::*m)
    {
        return bind(name, "BLOB", m, [](const QByteArray &v) { return v; }, [](Reader &in, int c) { return in.bytes(c); });
    }
    Fields &add(const char *name, int R::*m)
    {
        return bind(name, "INTEGER", m, [](int v) { return number(v); }, [](Reader &in, int c) { return int(in.integer(c)); });
    }
    Fields &add(const char *name, qint64 R::*m)
    {
        return bind(name, "INTEGER", m, [](qint64 v) { return number(v); }, [](Reader &in, int c) { return in.integer(c); });
    }
    Fields &add(const char *name, bool R::*m)
    {
        return bind(name, "INTEGER", m, [](bool v) { return flag(v); }, [](Reader &in, int c) { return in.truth(c); });
    }
    Fields &add(const char *name, QDateTime R::*m)
    {
        return bind(name, "INTEGER", m, [](const QDateTime &v) { return timeValue(v); }, [](Reader &in, int c) { return in.time(c); });
    }
    Fields &add(const char *name, QStringList R::*m)
    {
        return bind(name, "TEXT", m, [](const QStringList &v) { return listValue(v); }, [](Reader &in, int c) { return in.list(c); });
    }
    Fields &add(const char *name, QList<QByteArray> R::*m)
    {
        return bind(name, "TEXT", m, [](const QList<QByteArray> &v) { return bytesListValue(v); },
                    [](Reader &in, int c) { return in.bytesList(c); });
    }
    Fields &add(const char *name, QJsonObject R::*m)
    {
        return bind(name, "TEXT", m, [](const QJsonObject &v) { return QVariant(compact(v)); },
                    [](Reader &in, int c) { return in.object(c); });
    }
    Fields &add(const char *name, Lateness R::*m)
    {
        return bind(name, "TEXT", m, [](const Lateness &v) { return latenessValue(v); }, [](Reader &in, int c) { return in.lateness(c); });
    }
};

// What a load gathers before anything is handed to the network.
struct Loaded {
    KitchenRecords kitchen;
    std::vector<Device> devices;
    std::vector<Account> accounts;
    QHash<QByteArray, Session> sessions;
    QList<QPair<QByteArray, StoredReply>> replies;
    QHash<QString, QString> meta;
};

// One record turned into plain values, which save() can bind to a statement and compare with what
// it saved last, without knowing the record's type. key holds the bytes of the first value, so
// text keys and binary keys can share one hash type.
struct Row {
    QByteArray key;
    QVariantList values;           // one per column; the position (second) is filled in by the store
    QList<QVariantList> children;  // one per child row, its parent's key and its position first
};

// Runs "SELECT columns FROM table ORDER BY order" and hands each row over with its key; false when it cannot, or
// when a value is not of its kind.
using ReadRows = std::function<bool(const char *table, const QList<Column> &columns, const QString &order,
                                    const std::function<void(Reader &, const QByteArray &)> &take)>;

// A table as the store works with it, whatever its record.
struct Table {
    const char *name;
    QList<Column> columns;  // the key first, then "position" when positioned
    bool positioned = true;
    const char *childName = nullptr;
    QList<Column> childColumns;  // the parent's key and the position first
    std::function<QList<Row>(const Network &)> rows;
    // Reads every row (and child row) into loaded, noting each key with its position.
    std::function<bool(const ReadRows &, Loaded &, QHash<QByteArray, qint64> &)> load;
};

// The lines of a record kept in a child table (NoChild: none).
struct NoChild {};
template <typename R, typename C>
struct Children {
    const char *name;
    const char *parentColumn;
    QList<C> R::*items;
    Fields<C> fields;
};

// Lists the columns as SQL needs them, putting second, when given, right after the key. For
// products and "position" that gives variant_id, position, restaurant_id and so on. valuesOf() and
// readInto() count on this place for the position.
template <typename R>
QList<Column> columnsOf(const Fields<R> &fields, const char *second)
{
    QList<Column> columns;
    for (qsizetype i = 0; i < fields.list.size(); ++i) {
        columns.append(fields.list.at(i).column);
        if (i == 0 && second)
            columns.append(Column{second, "INTEGER"});
    }
    return columns;
}

// Matches columnsOf(): a null stands at index 1 when the table is positioned, to be replaced
// before the row is bound. The values must have the same count and order as the columns, since
// exec() binds them by place.
template <typename R>
QVariantList valuesOf(const Fields<R> &fields, const R &record, bool positioned)
{
    QVariantList values;
    for (qsizetype i = 0; i < fields.list.size(); ++i) {
        values.append(fields.list.at(i).write(record));
        if (i == 0 && positioned)
            values.append(QVariant());
    }
    return values;
}

// Undoes the shift of columnsOf(): the key is column 0, and in a positioned table field 1 is read
// from column 2 and field 2 from column 3, because column 1 holds the position. Without a
// position, field and column numbers agree.
template <typename R>
void readInto(const Fields<R> &fields, R &record, Reader &reader, bool positioned)
{
    for (qsizetype i = 0; i < fields.list.size(); ++i)
        fields.list.at(i).read(record, reader, int(i == 0 || !positioned ? i : i + 1));
}

// The table of the records R: each(network, f) calls f on every record in order, take(loaded, record) keeps one
// read back.
template <typename R>
struct Records {
    const char *name;
    bool positioned;
    Fields<R> fields;
    std::function<void(const Network &, const std::function<void(const R &)> &)> each;
    std::function<void(Loaded &, R &&)> take;
};

// Hides the record types R and C behind closures, so that load() and save() can go through unlike
// records in one list. The closures hold copies of the descriptions, since the arguments end with
// this call. With C left as NoChild the child branches are not instantiated at all.
template <typename R, typename C = NoChild>
Table table(Records<R> described, Children<R, C> children = {})
{
    Table t;
    t.name = described.name;
    t.positioned = described.positioned;
    t.columns = columnsOf(described.fields, described.positioned ? "position" : nullptr);
    if constexpr (!std::is_same_v<C, NoChild>) {
        if (children.name) {
            t.childName = children.name;
            t.childColumns = {{children.parentColumn, "TEXT"}, {"position", "INTEGER"}};
            t.childColumns.append(columnsOf(children.fields, nullptr));
        }
    }
    t.rows = [described, children](const Network &network) {
        QList<Row> rows;
        described.each(network, [&](const R &record) {
            // toByteArray() of a text key gives its UTF-8 bytes, the same form the key takes when
            // load() reads it from the database, so the keys of both sides can be matched.
            Row row{described.fields.list.first().write(record).toByteArray(), valuesOf(described.fields, record, described.positioned), {}};
            if constexpr (!std::is_same_v<C, NoChild>) {
                if (children.name) {
                    const QList<C> &items = record.*(children.items);
                    // A line's position is its index, so an order with two lines gives the rows
                    // (id, 0, ...) and (id, 1, ...). Inserting a line in front shifts the others,
                    // which counts as a change of the children.
                    for (qsizetype i = 0; i < items.size(); ++i)
                        row.children.append(QVariantList{row.values.first(), number(i)} +
                                            valuesOf(children.fields, items.at(i), false));
                }
            }
            rows.append(std::move(row));
        });
        return rows;
    };
    // Reads in two passes: the records first, then the child rows, which are appended to the
    // record their parent key names. Only after that are the records handed to take(), because it
    // moves them away. If a read fails, what was read is still handed over, and the caller drops
    // the whole of loaded.
    t.load = [described, children, columns = t.columns, childColumns = t.childColumns](const ReadRows &read, Loaded &loaded, QHash<QByteArray, qint64> &positions) {
        std::vector<R> records;
        // Holds places in records and not pointers, since the vector may move its elements as it
        // grows.
        QHash<QByteArray, qsizetype> index;
        const QString order = described.positioned ? QStringLiteral("position") : QLatin1String(columns.first().name);
        bool ok = read(described.name, columns, order, [&](Reader &reader, const QByteArray &key) {
            // Rows without a position are noted with 0; their keys still matter to load(), which
            // learns from them what the database holds.
            positions.insert(key, described.positioned ? reader.integer(1) : 0);
            R record;
            readInto(described.fields, record, reader, described.positioned);
            index.insert(key, qsizetype(records.size()));
            records.push_back(std::move(record));
        });
        if constexpr (!std::is_same_v<C, NoChild>) {
            if (children.name) {
                ok = ok && read(children.name, childColumns,
                                QStringLiteral("%1, position").arg(QLatin1String(children.parentColumn)),
                                [&](Reader &reader, const QByteArray &key) {
                                    const auto found = index.constFind(key);
                                    if (found == index.constEnd())
                                        return;  // a line of no record: dropped
                                    C item;
                                    for (qsizetype i = 0; i < children.fields.list.size(); ++i)
                                        children.fields.list.at(i).read(item, reader, int(i + 2));
                                    (records.at(*found).*(children.items)).append(item);
                                });
            }
        }
        for (R &record : records)
            described.take(loaded, std::move(record));
        return ok;
    };
    return t;
}

// Rows that are not a record of their own.
struct MetaRow {
    QString key;
    QString value;
};
// Joins a restaurant with its nextNumber, which the kitchen model gives separately by restaurant
// id, so that both fit in one row.
struct NumberedRestaurant : Restaurant {
    int nextNumber = 101;
};
// A session with its token digest as an ordinary field: in the network the digest is the key of a
// hash, and a table description can bind only members.
struct SessionRow {
    QByteArray tokenDigest;
    QString accountId;
    QString companyId;
    QDateTime expiresAt;
};
struct ReplyRow {
    QByteArray key;
    QByteArray fingerprint;
    int status = 200;
    QByteArray body;
};

// Makes the each function for those tables whose records the kitchen model holds as a vector of
// unique_ptr, given the accessor that returns it. The accessor runs at every call, so the function
// sees the records of that moment.
template <typename R>
auto eachOf(const std::vector<std::unique_ptr<R>> &(KitchenModel::*records)() const)
{
    return [records](const Network &network, const std::function<void(const R &)> &f) {
        for (const auto &record : (network.kitchen().*records)())
            f(*record);
    };
}

// Built once and kept for the life of the process, so save() can hold pointers to its tables. The
// column names are the format of the database: CREATE TABLE IF NOT EXISTS leaves an existing table
// as it is, so a column added here does not appear in an older file, and load() then reports that
// it cannot read the table.
const QList<Table> &tables()
{
    static const QList<Table> list{
        table(Records<MetaRow>{
            "meta", false, Fields<MetaRow>{}.add("key", &MetaRow::key).add("value", &MetaRow::value),
            [](const Network &network, const std::function<void(const MetaRow &)> &f) {
                // Given with every network, so a database that has been saved to has a schema row;
                // check() tells by it whether there is a network to load.
                f({QStringLiteral("schema"), QString::number(Store::schemaVersion)});
                f({QStringLiteral("kitchen_next_id"), QString::number(network.kitchen().nextIdValue())});
                f({QStringLiteral("devices_next_id"), QString::number(network.devices().nextIdValue())});
                f({QStringLiteral("accounts_next_id"), QString::number(network.accounts().nextIdValue())});
            },
            [](Loaded &loaded, MetaRow &&row) { loaded.meta.insert(row.key, row.value); }}),
        table(Records<Company>{
            "companies", true,
            Fields<Company>{}.add("id", &Company::id).add("name", &Company::name).add("logo_url", &Company::logoUrl)
                .add("code", &Company::code).add("former_codes", &Company::formerCodes),
            eachOf(&KitchenModel::companies),
            [](Loaded &loaded, Company &&record) { loaded.kitchen.companies.push_back(std::move(record)); }}),
        table(Records<NumberedRestaurant>{
            "restaurants", true,
            Fields<NumberedRestaurant>{}.add("id", &Restaurant::id).add("company_id", &Restaurant::companyId)
                .add("name", &Restaurant::name).add("order_ready_by", &Restaurant::orderReadyBy)
                .add("devices_manage_stop_list", &Restaurant::devicesManageStopList)
                .add("edge_url", &Restaurant::edgeUrl).add("edge_fingerprint", &Restaurant::edgeFingerprint)
                .add("next_number", &NumberedRestaurant::nextNumber),
            [](const Network &network, const std::function<void(const NumberedRestaurant &)> &f) {
                for (const auto &restaurant : network.kitchen().restaurants())
                    f({*restaurant, network.kitchen().nextNumber(restaurant->id)});
            },
            [](Loaded &loaded, NumberedRestaurant &&record) {
                // The number is stored under the id before the record is moved, since the move may
                // leave record.id empty.
                loaded.kitchen.nextNumbers.insert(record.id, record.nextNumber);
                loaded.kitchen.restaurants.push_back(std::move(record));
            }}),
        table(Records<Station>{
            "stations", true,
            Fields<Station>{}.add("id", &Station::id).add("restaurant_id", &Station::restaurantId)
                .add("name", &Station::name).add("marks", &Station::marks).add("active", &Station::active),
            eachOf(&KitchenModel::stations),
            [](Loaded &loaded, Station &&record) { loaded.kitchen.stations.push_back(std::move(record)); }}),
        table(Records<Product>{
            "products", true,
            Fields<Product>{}.add("variant_id", &Product::variantId).add("restaurant_id", &Product::restaurantId)
                .add("name", &Product::name).add("category", &Product::category).add("station_id", &Product::stationId)
                .add("modifiers", &Product::modifiers).add("modifier_kinds", &Product::modifierKinds)
                .add("stopped", &Product::stopped).add("stop_reason", &Product::stopReason),
            eachOf(&KitchenModel::products),
            [](Loaded &loaded, Product &&record) { loaded.kitchen.products.push_back(std::move(record)); }}),
        table(Records<Assignment>{
            "assignments", true,
            Fields<Assignment>{}.add("id", &Assignment::id).add("restaurant_id", &Assignment::restaurantId)
                .add("station_id", &Assignment::stationId).add("user_id", &Assignment::userId)
                .add("name", &Assignment::name),
            [](const Network &network, const std::function<void(const Assignment &)> &f) {
                for (const Assignment &assignment : network.kitchen().assignments())
                    f(assignment);
            },
            [](Loaded &loaded, Assignment &&record) { loaded.kitchen.assignments.append(std::move(record)); }}),
        table(Records<Order>{
                  "orders", true,
                  Fields<Order>{}.add("id", &Order::id).add("restaurant_id", &Order::restaurantId)
                      .add("number", &Order::number).add("order_type", &Order::orderType).add("source", &Order::source)
                      .add("timing", &Order::timing).add("comment", &Order::comment).add("priority", &Order::priority)
                      .add("status", &Order::status).add("created_at", &Order::createdAt)
                      .add("promised_at", &Order::promisedAt).add("promised_ready_at", &Order::promisedReadyAt)
                      .add("ready_at", &Order::readyAt).add("picked_up_at", &Order::pickedUpAt)
                      .add("cancelled_at", &Order::cancelledAt).add("courier_arrived_at", &Order::courierArrivedAt)
                      .add("cancel_reason", &Order::cancelReason).add("override_reason", &Order::overrideReason)
                      .add("override_by", &Order::overrideBy).add("task_ids", &Order::taskIds)
                      .add("forced", &Order::forced),
                  eachOf(&KitchenModel::orders),
                  [](Loaded &loaded, Order &&record) { loaded.kitchen.orders.push_back(std::move(record)); }},
              Children<Order, OrderItem>{
                  "order_items", "order_id", &Order::items,
                  Fields<OrderItem>{}.add("id", &OrderItem::id).add("assembly_item_id", &OrderItem::assemblyItemId)
                      .add("product_id", &OrderItem::productId).add("station_id", &OrderItem::stationId)
                      .add("name", &OrderItem::name).add("quantity", &OrderItem::quantity)
                      .add("checked", &OrderItem::checked)}),
        table(Records<Task>{
                  "tasks", true,
                  Fields<Task>{}.add("id", &Task::id).add("order_id", &Task::orderId).add("station_id", &Task::stationId)
                      .add("restaurant_id", &Task::restaurantId).add("status", &Task::status)
                      .add("planned_start_at", &Task::plannedStartAt).add("hold_until", &Task::holdUntil)
                      .add("created_at", &Task::createdAt).add("started_at", &Task::startedAt)
                      .add("ready_at", &Task::readyAt).add("ready_undo_until", &Task::readyUndoUntil)
                      .add("cancelled_at", &Task::cancelledAt).add("remake_of", &Task::remakeOf)
                      .add("remake_reason", &Task::remakeReason).add("cancel_reason", &Task::cancelReason)
                      .add("problem_reason", &Task::problemReason).add("problem_comment", &Task::problemComment)
                      .add("status_before_problem", &Task::statusBeforeProblem).add("forced", &Task::forced),
                  eachOf(&KitchenModel::tasks),
                  [](Loaded &loaded, Task &&record) { loaded.kitchen.tasks.push_back(std::move(record)); }},
              Children<Task, TaskItem>{
                  "task_items", "task_id", &Task::items,
                  Fields<TaskItem>{}.add("order_item_id", &TaskItem::orderItemId).add("part_no", &TaskItem::partNo)
                      .add("name", &TaskItem::name).add("quantity", &TaskItem::quantity)
                      .add("modifiers", &TaskItem::modifiers).add("modifier_kinds", &TaskItem::modifierKinds)
                      .add("comment", &TaskItem::comment).add("status", &TaskItem::status)
                      .add("marked_at", &TaskItem::markedAt)}),
        table(Records<Device>{
            "devices", true,
            Fields<Device>{}.add("id", &Device::id).add("kind", &Device::kind).add("restaurant_id", &Device::restaurantId)
                .add("station_id", &Device::stationId).add("name", &Device::name)
                .add("token_digest", &Device::tokenDigest).add("bound", &Device::bound).add("bound_at", &Device::boundAt)
                .add("screen_theme", &Device::screenTheme).add("ready_undo_seconds", &Device::readyUndoSeconds)
                .add("overrides", &Device::overrides),
            [](const Network &network, const std::function<void(const Device &)> &f) {
                for (const auto &device : network.devices().records())
                    f(*device);
            },
            [](Loaded &loaded, Device &&record) { loaded.devices.push_back(std::move(record)); }}),
        table(Records<Account>{
            "accounts", true,
            Fields<Account>{}.add("id", &Account::id).add("phone", &Account::phone).add("login", &Account::login)
                .add("display_name", &Account::displayName).add("salt", &Account::salt)
                .add("password_hash", &Account::passwordHash).add("iterations", &Account::iterations)
                .add("permissions", &Account::permissions).add("company_ids", &Account::companyIds)
                .add("totp_required", &Account::totpRequired).add("totp_secret", &Account::totpSecret)
                .add("last_totp_counter", &Account::lastTotpCounter)
                .add("backup_code_hashes", &Account::backupCodeHashes)
                .add("must_change_password", &Account::mustChangePassword)
                .add("failed_attempts", &Account::failedAttempts).add("locked_until", &Account::lockedUntil),
            [](const Network &network, const std::function<void(const Account &)> &f) {
                for (const Account *account : network.accounts().all())
                    f(*account);
            },
            [](Loaded &loaded, Account &&record) { loaded.accounts.push_back(std::move(record)); }}),
        table(Records<SessionRow>{
            "sessions", false,
            Fields<SessionRow>{}.add("token_digest", &SessionRow::tokenDigest).add("account_id", &SessionRow::accountId)
                .add("company_id", &SessionRow::companyId).add("expires_at", &SessionRow::expiresAt),
            [](const Network &network, const std::function<void(const SessionRow &)> &f) {
                const QHash<QByteArray, Session> &sessions = network.accounts().sessions();
                for (auto it = sessions.begin(); it != sessions.end(); ++it)
                    f({it.key(), it->accountId, it->companyId, it->expiresAt});
            },
            [](Loaded &loaded, SessionRow &&row) {
                loaded.sessions.insert(row.tokenDigest, Session{row.accountId, row.companyId, row.expiresAt});
            }}),
        table(Records<ReplyRow>{
            "stored_replies", true,
            Fields<ReplyRow>{}.add("key", &ReplyRow::key).add("fingerprint", &ReplyRow::fingerprint)
                .add("status", &ReplyRow::status).add("body", &ReplyRow::body),
            [](const Network &network, const std::function<void(const ReplyRow &)> &f) {
                // The keys are taken in the order the network lists them, which the position
                // column preserves; a key that yields no reply is passed over.
                for (const QByteArray &key : network.storedReplyKeys())
                    if (const auto reply = network.storedReply(key))
                        f({key, reply->fingerprint, reply->status, reply->body});
            },
            [](Loaded &loaded, ReplyRow &&row) {
                loaded.replies.append({row.key, StoredReply{row.fingerprint, row.status, row.body}});
            }}),
    };
    return list;
}

// The applied kitchen events: only ever appended (or written afresh when the list was cut), read in their order.
const Fields<AppliedEvent> &eventFields()
{
    // seq is the key and also gives the order, so no position column is needed; load() insists
    // that it runs 1, 2, 3 without gaps.
    static const Fields<AppliedEvent> fields =
        Fields<AppliedEvent>{}.add("seq", &AppliedEvent::seq).add("client_event_id", &AppliedEvent::clientEventId)
            .add("device_id", &AppliedEvent::deviceId).add("task_id", &AppliedEvent::taskId)
            .add("step", &AppliedEvent::step).add("offline", &AppliedEvent::offline)
            .add("occurred_at", &AppliedEvent::occurredAt).add("applied_at", &AppliedEvent::appliedAt)
            .add("body", &AppliedEvent::body);
    return fields;
}

const QList<Column> &eventColumns()
{
    static const QList<Column> columns = columnsOf(eventFields(), nullptr);
    return columns;
}

QVariantList eventValues(const AppliedEvent &event)
{
    return valuesOf(eventFields(), event, false);
}


QString columnNames(const QList<Column> &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names.append(QLatin1String(column.name));
    return names.join(QStringLiteral(", "));
}

// Makes one placeholder per column: three columns give VALUES (?, ?, ?). With replace, a row of
// the same primary key is removed and the new one put in whole, which serves new and changed
// records alike; without it a duplicate key is an error.
QString insertInto(const char *table, const QList<Column> &columns, bool replace)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(replace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT"), QLatin1String(table),
             columnNames(columns), marks.join(QStringLiteral(", ")));
}

// key may name several columns, such as "order_id, position" for the lines of an order.
QString createTable(const char *table, const QList<Column> &columns, const QString &key)
{
    QStringList parts;
    for (const Column &column : columns)
        parts.append(QStringLiteral("%1 %2").arg(QLatin1String(column.name), QLatin1String(column.type)));
    parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(table), parts.join(QStringLiteral(", ")));
}

// Qt knows connections by name across the whole process, and adding one under a name in use
// replaces the old one; counting up gives each Store a name of its own.
int nextConnection = 0;

// What SQLite said, without Qt's words around it.
QString sqlText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

Store::Store() = default;

// The order matters: the prepared queries and db_ must let go of the connection before
// removeDatabase(), or Qt warns that it is still in use. The folder lock goes last, so another
// server cannot open the file while this one is still closing it.
Store::~Store()
{
    prepared_.clear();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
    if (lock_)
        lock_->unlock();
}

QString Store::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vemba_devserver");
}

QString Store::failure(const QString &what) const
{
    return file_.isEmpty() ? what : QStringLiteral("%1: %2").arg(file_, what);
}

// Prepares each statement text once and keeps the query in prepared_, so the many equal inserts of
// a save reuse it. A statement that fails to prepare is not kept. values must match the
// placeholders in number and order. On failure SQLite's words go into *error, so error must not be
// null.
bool Store::exec(const QString &statement, const QVariantList &values, QString *error)
{
    auto found = prepared_.find(statement);
    if (found == prepared_.end()) {
        auto query = std::make_unique<QSqlQuery>(db_);
        if (!query->prepare(statement)) {
            *error = sqlText(query->lastError());
            return false;
        }
        found = prepared_.emplace(statement, std::move(query)).first;
    }
    QSqlQuery &query = *found->second;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        *error = sqlText(query.lastError());
        return false;
    }
    // Resets the statement so that it holds nothing open in the database, while it stays prepared
    // for the next call.
    query.finish();
    return true;
}

// Runs in a fixed order: the folder is made and locked before a database file in it is removed or
// opened, and check() looks at the database before createSchema() writes to it, so a file of
// another program is refused before tables are added. In memory there is no folder, lock or file,
// and file_ stays empty, which failure() and createSchema() go by.
bool Store::open(const QString &folder, bool inMemory, bool reset, QString *error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = QStringLiteral("Qt's SQLite driver is missing (the Debian package libqt6sql6-sqlite)");
        return false;
    }
    connection_ = QStringLiteral("vemba_devserver_store_%1").arg(++nextConnection);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (inMemory) {
        db_.setDatabaseName(QStringLiteral(":memory:"));
    } else {
        const QString dir = QDir::cleanPath(folder.isEmpty() ? defaultFolder() : folder);
        if (!QFileInfo(dir).isDir()) {
            if (!QDir().mkpath(dir)) {
                *error = QStringLiteral("cannot make the data folder %1").arg(dir);
                return false;
            }
            // Only a folder made here is closed to other users; one that already existed keeps its
            // permissions.
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        lock_ = std::make_unique<QLockFile>(dir + QStringLiteral("/vemba_devserver.lock"));
        // 0 turns off expiry by age; with QLockFile's default of 30 seconds the lock of a
        // long-running server could be taken for a leftover. A lock whose process has ended can
        // still be taken over, and tryLock(0) does not wait.
        lock_->setStaleLockTime(0);
        if (!lock_->tryLock(0)) {
            qint64 pid = 0;
            QString host, application;
            lock_->getLockInfo(&pid, &host, &application);
            *error = lock_->error() == QLockFile::LockFailedError
                         ? QStringLiteral("the data folder %1 is in use by another vemba_devserver (process %2); stop "
                                          "it, or give this one another --data-dir or --in-memory")
                               .arg(dir)
                               .arg(pid)
                         : QStringLiteral("cannot lock the data folder %1").arg(dir);
            lock_.reset();
            return false;
        }
        file_ = fileIn(dir);
        if (reset) {
            // The -wal and -shm files belong to the database beside them; a leftover -wal could
            // bring old pages into the new file. This runs under the lock, so no other server that
            // takes the same lock is using them.
            for (const QString &name : {file_, file_ + QStringLiteral("-wal"), file_ + QStringLiteral("-shm")})
                if (QFileInfo::exists(name) && !QFile::remove(name)) {
                    *error = QStringLiteral("cannot remove %1").arg(name);
                    return false;
                }
        }
        db_.setDatabaseName(file_);
    }
    if (!db_.open()) {
        *error = failure(QStringLiteral("cannot open the database: %1").arg(sqlText(db_.lastError())));
        return false;
    }
    if (!file_.isEmpty())
        QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
    return check(error) && createSchema(error);
}

// Refuses a database that load() could not use, before anything is written to it. Three cases
// pass: no tables at all (a new file), a meta table without a schema row (tables made but never
// saved to), and a schema from 1 to schemaVersion. Only the last sets hasNetwork_.
bool Store::check(QString *error)
{
    const QString advice = QStringLiteral(" (move the file away, or start with --reset-data to begin afresh)");
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        *error = failure(QStringLiteral("the database cannot be read: %1").arg(sqlText(query.lastError()))) + advice;
        return false;
    }
    if (!query.next() || query.value(0).toString() != QLatin1String("ok")) {
        *error = failure(QStringLiteral("the database is damaged: %1").arg(query.value(0).toString())) + advice;
        return false;
    }
    query.finish();
    QSet<QString> existing;
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *error = failure(sqlText(query.lastError())) + advice;
        return false;
    }
    while (query.next())
        existing.insert(query.value(0).toString());
    query.finish();
    if (existing.isEmpty())
        return true;
    if (!existing.contains(QStringLiteral("meta"))) {
        *error = failure(QStringLiteral("this is not a vemba_devserver database")) + advice;
        return false;
    }
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'"))) {
        *error = failure(sqlText(query.lastError())) + advice;
        return false;
    }
    if (query.next()) {
        bool ok = false;
        const int version = query.value(0).toInt(&ok);
        if (!ok || version < 1) {
            *error = failure(QStringLiteral("the database names no schema version it can be read by")) + advice;
            return false;
        }
        if (version > schemaVersion) {
            *error = failure(QStringLiteral("the database was made by a newer vemba_devserver (schema %1)").arg(version)) + advice;
            return false;
        }
        hasNetwork_ = true;
    }
    return true;
}

bool Store::createSchema(QString *error)
{
    QSqlQuery query(db_);
    if (!file_.isEmpty()) {
        // Durable against the process ending at any moment; a power cut may lose the last moments.
        query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    QStringList statements;
    for (const Table &table : tables()) {
        statements.append(createTable(table.name, table.columns, QLatin1String(table.columns.first().name)));
        if (table.childName)
            statements.append(createTable(table.childName, table.childColumns,
                                          QStringLiteral("%1, position").arg(QLatin1String(table.childColumns.first().name))));
    }
    statements.append(createTable("applied_events", eventColumns(), QStringLiteral("seq")));
    // Two rows cannot share a client event id; save() therefore deletes the old rows before it
    // writes the list afresh, or the repeated ids would collide.
    statements.append(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS applied_events_by_id ON applied_events (client_event_id)"));
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = failure(QStringLiteral("cannot make the tables: %1").arg(sqlText(query.lastError())));
            return false;
        }
    }
    return true;
}

// Works in three stages: read everything into loaded and events, restore the network from them,
// then record what the database holds. A damaged value or a gap in the events ends it before the
// network is touched. The kitchen goes first among the restores, as it is the one whose refusal is
// checked; after that there is no failing exit.
bool Store::load(Network &network, QString *error)
{
    Loaded loaded;
    QList<AppliedEvent> events;
    QHash<QString, QHash<QByteArray, qint64>> positions;  // per table: every key in the database, with its position

    // The tables and the events are all read through this. It makes a fresh Reader for each row
    // and stops at the first row with a problem; take() has by then used that row, but load()
    // discards what was gathered.
    const ReadRows read = [&](const char *table, const QList<Column> &columns, const QString &order,
                              const std::function<void(Reader &, const QByteArray &)> &take) {
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnNames(columns), QLatin1String(table), order))) {
            *error = failure(QStringLiteral("cannot read %1: %2").arg(QLatin1String(table), sqlText(query.lastError())));
            return false;
        }
        while (query.next()) {
            Reader reader(query, table);
            take(reader, query.value(0).toByteArray());
            if (!reader.problem.isEmpty()) {
                *error = failure(QStringLiteral("the database is damaged: %1").arg(reader.problem));
                return false;
            }
        }
        return true;
    };
    for (const Table &table : tables())
        if (!table.load(read, loaded, positions[QLatin1String(table.name)]))
            return false;
    const bool eventsRead = read("applied_events", eventColumns(), QStringLiteral("seq"), [&](Reader &r, const QByteArray &) {
        AppliedEvent event;
        readInto(eventFields(), event, r, false);
        events.append(event);
    });
    if (!eventsRead)
        return false;
    // save() finds the events still to be written by counting them, so the stored list must be
    // complete: seq 1, 2, 3 passes, while 1, 3 fails at i = 1, where 2 is expected.
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).seq != i + 1) {
            *error = failure(QStringLiteral("the database is damaged: the applied events are not numbered one after another"));
            return false;
        }
    }
    auto counter = [&loaded](const char *key) { return loaded.meta.value(QLatin1String(key)).toULongLong(); };
    loaded.kitchen.nextId = counter("kitchen_next_id");
    QString why;
    if (!network.kitchen().restore(std::move(loaded.kitchen), &why)) {
        *error = failure(QStringLiteral("the database is damaged: %1").arg(why));
        return false;
    }
    // events is not moved here, since savedEvents_ and lastSavedEvent_ are taken from it below.
    network.devices().restore(std::move(loaded.devices), events, counter("devices_next_id"));
    network.accounts().restore(std::move(loaded.accounts), std::move(loaded.sessions), counter("accounts_next_id"));
    network.restoreReplies(loaded.replies);

    // What is saved now: the network as it came out (so the next save writes only what changes), and every other
    // key the database holds (so that the next save removes what the network left out, such as expired sessions).
    saved_.clear();
    nextPosition_.clear();
    for (auto table = positions.begin(); table != positions.end(); ++table) {
        // One above the highest position in use: after 0, 1 and 4 the next is 5, so gaps are left
        // and new records sort last. An empty table starts at 0.
        qint64 next = 0;
        for (auto it = table->begin(); it != table->end(); ++it) {
            // A single value matches no real row, as every table has at least two columns, and
            // save() also tells by the length that there is no position in it. The placeholder
            // stays only for keys the network did not give back.
            saved_[table.key()].insert(it.key(), Saved{{QVariant(QStringLiteral("(read)"))}, {}});
            next = std::max(next, it.value() + 1);
        }
        nextPosition_.insert(table.key(), next);
    }
    for (const Table &table : tables()) {
        const QString name = QLatin1String(table.name);
        QHash<QByteArray, Saved> &saved = saved_[name];
        const QHash<QByteArray, qint64> &known = positions.value(name);
        for (Row row : table.rows(network)) {
            if (!known.contains(row.key))
                continue;  // not in the database yet: the next save writes it
            // Without the stored position here save() would find a null, give the record a new
            // position and so move it to the end.
            if (table.positioned)
                row.values[1] = number(known.value(row.key));
            saved.insert(row.key, Saved{row.values, row.children});
        }
    }
    savedEvents_ = events.size();
    lastSavedEvent_ = events.isEmpty() ? QString() : events.constLast().clientEventId;
    hasNetwork_ = true;
    return true;
}

// Works out every difference first and opens a transaction only if there is one. The picture in
// saved_ takes in the changes only after the commit, so after a failed save the next call finds
// the same differences and tries them again. With no open database it does nothing and reports
// success.
bool Store::save(const Network &network, QString *error)
{
    if (!db_.isOpen())
        return true;
    struct Upsert {
        const Table *table;
        Row row;
        bool childrenChanged;
    };
    struct Removal {
        const Table *table;
        QByteArray key;
        QVariant keyValue;
    };
    QList<Upsert> upserts;
    QList<Removal> removals;
    // A copy, so that numbers given out in a save that fails are not used up.
    QHash<QString, qint64> positions = nextPosition_;
    for (const Table &table : tables()) {
        const QString name = QLatin1String(table.name);
        const QHash<QByteArray, Saved> &saved = saved_[name];
        QSet<QByteArray> present;
        for (Row &row : table.rows(network)) {
            present.insert(row.key);
            const auto found = saved.constFind(row.key);
            // A saved record keeps its position, so changing it does not alter the order; a new
            // one takes the next number. With the next at 5, two new orders get 5 and 6. The
            // checks on size and type turn away placeholders and null positions.
            if (table.positioned) {
                qint64 position = 0;
                if (found != saved.constEnd() && found->values.size() > 1 && !found->values.at(1).isNull() &&
                    found->values.at(1).typeId() == QMetaType::LongLong)
                    position = found->values.at(1).toLongLong();
                else
                    position = positions[name]++;
                row.values[1] = number(position);
            }
            if (found == saved.constEnd()) {
                upserts.append({&table, std::move(row), true});
                continue;
            }
            // Compared apart from the record's own values, so a change of an order's status
            // rewrites its row alone and leaves its lines be.
            const bool childrenChanged = found->children != row.children;
            if (found->values != row.values || childrenChanged)
                upserts.append({&table, std::move(row), childrenChanged});
        }
        // Finds saved keys that the network no longer has. The key must be bound in its column's
        // type, because SQLite does not treat a TEXT and a BLOB value as equal, and a digest bound
        // as text would delete nothing.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            if (!present.contains(it.key()))
                removals.append({&table, it.key(), qstrcmp(table.columns.first().type, "BLOB") == 0
                                                       ? QVariant(it.key())
                                                       : QVariant(QString::fromUtf8(it.key()))});
    }
    const QList<AppliedEvent> &events = network.devices().appliedRecords();
    // The list must be written afresh when it got shorter, or when the event at the last saved
    // place is another one. With 100 saved, a list cut to 50 is shorter; one cut and then grown to
    // 120 has a different id at index 99. The length is tested first, which keeps at(savedEvents_
    // - 1) in range.
    const bool rewriteEvents = events.size() < savedEvents_ ||
                               (savedEvents_ > 0 && events.at(savedEvents_ - 1).clientEventId != lastSavedEvent_);
    const qsizetype firstEvent = rewriteEvents ? 0 : savedEvents_;
    // The last test is needed when the list was emptied: firstEvent and the size are then both 0,
    // yet the old rows must go.
    if (upserts.isEmpty() && removals.isEmpty() && firstEvent == events.size() && !rewriteEvents)
        return true;

    QString why;
    if (!db_.transaction()) {
        *error = failure(sqlText(db_.lastError()));
        return false;
    }
    auto fail = [&] {
        db_.rollback();
        *error = failure(why);
        return false;
    };
    for (const Removal &removal : removals) {
        if (!exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(removal.table->name),
                                                                   QLatin1String(removal.table->columns.first().name)),
                  {removal.keyValue}, &why))
            return fail();
        // The tables have no foreign keys, so child rows are deleted here and do not go with their
        // parent.
        if (removal.table->childName &&
            !exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(removal.table->childName),
                                                                   QLatin1String(removal.table->childColumns.first().name)),
                  {removal.keyValue}, &why))
            return fail();
    }
    for (const Upsert &upsert : upserts) {
        const Table &table = *upsert.table;
        if (!exec(insertInto(table.name, table.columns, true), upsert.row.values, &why))
            return fail();
        if (!table.childName || !upsert.childrenChanged)
            continue;
        // The old lines go first: an order that went from three lines to two would otherwise keep
        // the third, and the plain INSERTs would collide on the same key and position.
        if (!exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table.childName),
                                                                   QLatin1String(table.childColumns.first().name)),
                  {upsert.row.values.first()}, &why))
            return fail();
        for (const QVariantList &child : upsert.row.children)
            if (!exec(insertInto(table.childName, table.childColumns, false), child, &why))
                return fail();
    }
    if (rewriteEvents && !exec(QStringLiteral("DELETE FROM applied_events"), {}, &why))
        return fail();
    for (qsizetype i = firstEvent; i < events.size(); ++i)
        if (!exec(insertInto("applied_events", eventColumns(), false), eventValues(events.at(i)), &why))
            return fail();
    if (!db_.commit()) {
        why = sqlText(db_.lastError());
        return fail();
    }

    // From here on the database has the changes, so the picture follows. Rows are kept with the
    // positions they were written under, which the next save reads back from them.
    for (const Removal &removal : removals)
        saved_[QLatin1String(removal.table->name)].remove(removal.key);
    for (Upsert &upsert : upserts)
        saved_[QLatin1String(upsert.table->name)].insert(upsert.row.key, Saved{upsert.row.values, upsert.row.children});
    nextPosition_ = positions;
    savedEvents_ = events.size();
    lastSavedEvent_ = events.isEmpty() ? QString() : events.constLast().clientEventId;
    hasNetwork_ = true;
    return true;
}

} // namespace devserver

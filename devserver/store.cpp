/*
 * Keeps a whole Network in one SQLite database and writes back what changed. The list from
 * tables() gives, per table, its columns and a function that turns the network into rows. open()
 * must succeed first: it takes the folder's lock, checks the file and makes the tables. load()
 * reads the tables into records and hands them to the kitchen, the devices and the accounts.
 * save() makes the rows afresh, compares them with those remembered in saved_ and writes the
 * difference in one transaction. saved_, nextPosition_ and the event marks describe what the
 * database holds, so they move on after a commit, not before.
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

namespace devserver {

namespace {

// ---- Values as the database holds them ------------------------------------------------------------------------

QVariant timeValue(const QDateTime &time)
{
    // An invalid time becomes NULL, and Reader::time() turns NULL back into an invalid time.
    // Milliseconds since the epoch do not depend on a time zone, so the same moment compares equal
    // in save().
    return time.isValid() ? QVariant(qint64(time.toMSecsSinceEpoch())) : QVariant();
}

// Takes qint64 so that the variant's type is LongLong whatever integer was passed; save()
// recognises a remembered position by that type.
QVariant number(qint64 value)
{
    return QVariant(value);
}

// Held as 1 or 0; Reader::truth() takes a nonzero number as true.
QVariant flag(bool value)
{
    return QVariant(qint64(value ? 1 : 0));
}

// QJsonObject keeps its keys sorted, so equal objects give equal text. save() compares these
// texts, and a changing key order would make it rewrite rows that did not change.
QString compact(const QJsonObject &object)
{
    if (object.isEmpty())
        return QStringLiteral("{}");
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// An empty list is "[]" and not NULL, so the column holds a JSON list in either case.
// Reader::list() is the way back.
QVariant listValue(const QStringList &list)
{
    if (list.isEmpty())
        return QStringLiteral("[]");
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// JSON strings cannot carry arbitrary bytes, so each entry is written as Base64, which
// Reader::bytesList() decodes again.
QVariant bytesListValue(const QList<QByteArray> &list)
{
    QJsonArray array;
    for (const QByteArray &bytes : list)
        array.append(QString::fromLatin1(bytes.toBase64()));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Writes just the fields that are set, so that an unset field and a field set to false or 0 stay
// apart: late = false gives {"late":false}, nothing set gives {}. Reader::lateness() tells the two
// apart by whether the key is there.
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
    // A start time that is set but invalid is written as null, so it comes back as set and invalid
    // rather than unset. A JSON number is a double, exact for whole numbers up to 2^53, far above
    // today's milliseconds (about 1.7 * 10^12).
    if (lateness.startLateAt)
        object.insert(QStringLiteral("startLateAt"), lateness.startLateAt->isValid()
                                                         ? QJsonValue(double(lateness.startLateAt->toMSecsSinceEpoch()))
                                                         : QJsonValue(QJsonValue::Null));
    return compact(object);
}

// Reads the columns of one row, noting the first value that is not of its kind.
class Reader {
public:
    // Keeps a reference to the query, so a Reader must not outlive it; load() makes one for each
    // row. Column numbers are positions in the SELECT, which columnNames() builds in the order of
    // the table's column list.
    Reader(const QSqlQuery &query, const char *table) : query_(query), table_(table) {}

    QString text(int column) const { return query_.value(column).toString(); }
    QByteArray bytes(int column) const { return query_.value(column).toByteArray(); }

    // NULL reads as 0 and is no error. SQLite does not hold a column to its declared type, so text
    // may sit in an INTEGER column; text that does not convert is noted in problem.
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
    // The inverse of timeValue(): NULL gives an invalid time, a number a time in UTC.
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
    // list or object. Text that does not parse is noted as a problem under the given kind.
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
    // The inverse of latenessValue(): a key that is missing leaves its field unset.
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
            // The null written for an invalid start time is not a double, so it becomes an invalid
            // QDateTime, which still counts as set.
            lateness.startLateAt = value.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC)
                                                    : QDateTime();
        }
        return lateness;
    }

    // Empty while the values read so far were of their kind. The reading methods go on after a bad
    // value and return a stand-by result, so the caller has to look here after taking a row.
    QString problem;

private:
    // Keeps the first problem and ignores later ones. A bad third column of the orders table, for
    // example, reads "orders.restaurant_id is not ..." with the kind appended.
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

struct Column {
    // Goes into the SQL text unquoted, so it must be a plain identifier that is no reserved word.
    const char *name;
    // Declared to SQLite as it stands. On a table's first column it also decides how save() binds
    // the key when it deletes a row: as bytes for "BLOB", as text otherwise.
    const char *type;
};

// One record as its table holds it. save() compares values and children with the remembered ones
// to decide what to write.
struct Row {
    // The first column's value as bytes: UTF-8 for a text key, the raw bytes for a BLOB key. It
    // has to equal what load() reads from that column, or the row would look new and the old one
    // removed.
    QByteArray key;
    QVariantList values;           // one per column; the position (second) is filled in by the store
    QList<QVariantList> children;  // one per child row, its parent's key and its position first
};

// Describes one table, its optional child table and how its rows come out of the network.
// Creating, loading and saving share this description, so the order of the columns must agree with
// the values made by rows and with the column numbers used in load().
struct Table {
    const char *name;
    QList<Column> columns;   // the key first, then "position" when positioned
    // Whether the second column keeps the order of the records. Without it the rows have no order
    // to restore, as with the sessions, which live in a hash.
    bool positioned = true;
    // Null when the records have no child rows. A child table's first column is the parent's key
    // and its second the position, and together they are its primary key.
    const char *childName = nullptr;
    QList<Column> childColumns;
    // Makes all rows afresh on each call. In a positioned table the second value is left null
    // here, and load() or save() fills it in.
    std::function<QList<Row>(const Network &)> rows;
};

// UTF-8, because a text column read through toByteArray() comes back as UTF-8 too.
QByteArray keyOf(const QString &id)
{
    return id.toUtf8();
}

// Built once and kept for the life of the process, so save() may hold pointers to its entries. A
// new column needs its place in the column list, in the values of the row and in load(), all at
// the same index.
const QList<Table> &tables()
{
    static const QList<Table> list{
        {"meta", {{"key", "TEXT"}, {"value", "TEXT"}}, false, nullptr, {},
         [](const Network &network) {
             // The key is given twice: as bytes to find the row and as text for the TEXT column.
             auto row = [](const char *key, const QString &value) {
                 return Row{QByteArray(key), {QString::fromLatin1(key), value}, {}};
             };
             // The next-id counters are saved beside the records, so that ids go on from where
             // they were after a restart. The schema row doubles as the sign that a network was
             // saved: check() sets hasNetwork_ when it finds it.
             return QList<Row>{row("schema", QString::number(Store::schemaVersion)),
                               row("kitchen_next_id", QString::number(network.kitchen().nextIdValue())),
                               row("devices_next_id", QString::number(network.devices().nextIdValue())),
                               row("accounts_next_id", QString::number(network.accounts().nextIdValue()))};
         }},
        {"companies",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"name", "TEXT"}, {"logo_url", "TEXT"}, {"code", "TEXT"},
          {"former_codes", "TEXT"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const auto &c : network.kitchen().companies())
                 rows.append({keyOf(c->id), {c->id, {}, c->name, c->logoUrl, c->code, listValue(c->formerCodes)}, {}});
             return rows;
         }},
        {"restaurants",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"company_id", "TEXT"}, {"name", "TEXT"}, {"order_ready_by", "TEXT"},
          {"devices_manage_stop_list", "INTEGER"}, {"edge_url", "TEXT"}, {"edge_fingerprint", "TEXT"},
          {"next_number", "INTEGER"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             // The next order number is not a field of the restaurant but is asked from the
             // kitchen; load() puts it back into nextNumbers under the restaurant's id.
             for (const auto &r : network.kitchen().restaurants())
                 rows.append({keyOf(r->id),
                              {r->id, {}, r->companyId, r->name, r->orderReadyBy, flag(r->devicesManageStopList),
                               r->edgeUrl, r->edgeFingerprint, number(network.kitchen().nextNumber(r->id))},
                              {}});
             return rows;
         }},
        {"stations",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"restaurant_id", "TEXT"}, {"name", "TEXT"}, {"marks", "TEXT"},
          {"active", "INTEGER"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const auto &s : network.kitchen().stations())
                 rows.append({keyOf(s->id), {s->id, {}, s->restaurantId, s->name, s->marks, flag(s->active)}, {}});
             return rows;
         }},
        {"products",
         {{"variant_id", "TEXT"}, {"position", "INTEGER"}, {"restaurant_id", "TEXT"}, {"name", "TEXT"},
          {"category", "TEXT"}, {"station_id", "TEXT"}, {"modifiers", "TEXT"}, {"modifier_kinds", "TEXT"},
          {"stopped", "INTEGER"}, {"stop_reason", "TEXT"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const auto &p : network.kitchen().products())
                 rows.append({keyOf(p->variantId),
                              {p->variantId, {}, p->restaurantId, p->name, p->category, p->stationId,
                               listValue(p->modifiers), listValue(p->modifierKinds), flag(p->stopped), p->stopReason},
                              {}});
             return rows;
         }},
        {"assignments",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"restaurant_id", "TEXT"}, {"station_id", "TEXT"},
          {"user_id", "TEXT"}, {"name", "TEXT"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const Assignment &a : network.kitchen().assignments())
                 rows.append({keyOf(a.id), {a.id, {}, a.restaurantId, a.stationId, a.userId, a.name}, {}});
             return rows;
         }},
        {"orders",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"restaurant_id", "TEXT"}, {"number", "INTEGER"},
          {"order_type", "TEXT"}, {"source", "TEXT"}, {"timing", "TEXT"}, {"comment", "TEXT"}, {"priority", "INTEGER"},
          {"status", "TEXT"}, {"created_at", "INTEGER"}, {"promised_at", "INTEGER"}, {"promised_ready_at", "INTEGER"},
          {"ready_at", "INTEGER"}, {"picked_up_at", "INTEGER"}, {"cancelled_at", "INTEGER"},
          {"courier_arrived_at", "INTEGER"}, {"cancel_reason", "TEXT"}, {"override_reason", "TEXT"},
          {"override_by", "TEXT"}, {"task_ids", "TEXT"}, {"forced", "TEXT"}},
         true, "order_items",
         {{"order_id", "TEXT"}, {"position", "INTEGER"}, {"id", "TEXT"}, {"assembly_item_id", "TEXT"},
          {"product_id", "TEXT"}, {"station_id", "TEXT"}, {"name", "TEXT"}, {"quantity", "INTEGER"},
          {"checked", "INTEGER"}},
         [](const Network &network) {
             QList<Row> rows;
             for (const auto &o : network.kitchen().orders()) {
                 // The null in second place is the position. The task ids and the forced lateness
                 // go into this row as JSON, while the items become child rows.
                 Row row{keyOf(o->id),
                         {o->id, {}, o->restaurantId, number(o->number), o->orderType, o->source, o->timing, o->comment,
                          number(o->priority), o->status, timeValue(o->createdAt), timeValue(o->promisedAt),
                          timeValue(o->promisedReadyAt), timeValue(o->readyAt), timeValue(o->pickedUpAt),
                          timeValue(o->cancelledAt), timeValue(o->courierArrivedAt), o->cancelReason, o->overrideReason,
                          o->overrideBy, listValue(o->taskIds), latenessValue(o->forced)},
                         {}};
                 // A child's position is its index in the order. Inserting an item at the front
                 // therefore renumbers the others, which is no trouble since save() replaces an
                 // order's items as a whole.
                 for (qsizetype i = 0; i < o->items.size(); ++i) {
                     const OrderItem &item = o->items.at(i);
                     row.children.append({o->id, number(i), item.id, item.assemblyItemId, item.productId, item.stationId,
                                          item.name, number(item.quantity), flag(item.checked)});
                 }
                 rows.append(row);
             }
             return rows;
         }},
        {"tasks",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"order_id", "TEXT"}, {"station_id", "TEXT"},
          {"restaurant_id", "TEXT"}, {"status", "TEXT"}, {"planned_start_at", "INTEGER"}, {"hold_until", "INTEGER"},
          {"created_at", "INTEGER"}, {"started_at", "INTEGER"}, {"ready_at", "INTEGER"}, {"ready_undo_until", "INTEGER"},
          {"cancelled_at", "INTEGER"}, {"remake_of", "TEXT"}, {"remake_reason", "TEXT"}, {"cancel_reason", "TEXT"},
          {"problem_reason", "TEXT"}, {"problem_comment", "TEXT"}, {"status_before_problem", "TEXT"},
          {"forced", "TEXT"}},
         true, "task_items",
         {{"task_id", "TEXT"}, {"position", "INTEGER"}, {"order_item_id", "TEXT"}, {"part_no", "INTEGER"},
          {"name", "TEXT"}, {"quantity", "INTEGER"}, {"modifiers", "TEXT"}, {"modifier_kinds", "TEXT"},
          {"comment", "TEXT"}, {"status", "TEXT"}, {"marked_at", "INTEGER"}},
         [](const Network &network) {
             QList<Row> rows;
             for (const auto &t : network.kitchen().tasks()) {
                 Row row{keyOf(t->id),
                         {t->id, {}, t->orderId, t->stationId, t->restaurantId, t->status, timeValue(t->plannedStartAt),
                          timeValue(t->holdUntil), timeValue(t->createdAt), timeValue(t->startedAt),
                          timeValue(t->readyAt), timeValue(t->readyUndoUntil), timeValue(t->cancelledAt), t->remakeOf,
                          t->remakeReason, t->cancelReason, t->problemReason, t->problemComment,
                          t->statusBeforeProblem, latenessValue(t->forced)},
                         {}};
                 // As with the items of an order: the parent's id, then the index, then the fields
                 // in the order of the child columns.
                 for (qsizetype i = 0; i < t->items.size(); ++i) {
                     const TaskItem &item = t->items.at(i);
                     row.children.append({t->id, number(i), item.orderItemId, number(item.partNo), item.name,
                                          number(item.quantity), listValue(item.modifiers),
                                          listValue(item.modifierKinds), item.comment, item.status,
                                          timeValue(item.markedAt)});
                 }
                 rows.append(row);
             }
             return rows;
         }},
        {"devices",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"kind", "TEXT"}, {"restaurant_id", "TEXT"}, {"station_id", "TEXT"},
          {"name", "TEXT"}, {"token_digest", "BLOB"}, {"bound", "INTEGER"}, {"bound_at", "INTEGER"},
          {"screen_theme", "TEXT"}, {"ready_undo_seconds", "INTEGER"}, {"overrides", "TEXT"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const auto &d : network.devices().records())
                 rows.append({keyOf(d->id),
                              {d->id, {}, d->kind, d->restaurantId, d->stationId, d->name, d->tokenDigest, flag(d->bound),
                               timeValue(d->boundAt), d->screenTheme, number(d->readyUndoSeconds), compact(d->overrides)},
                              {}});
             return rows;
         }},
        {"accounts",
         {{"id", "TEXT"}, {"position", "INTEGER"}, {"phone", "TEXT"}, {"login", "TEXT"}, {"display_name", "TEXT"},
          {"salt", "BLOB"}, {"password_hash", "BLOB"}, {"iterations", "INTEGER"}, {"permissions", "TEXT"},
          {"company_ids", "TEXT"}, {"totp_required", "INTEGER"}, {"totp_secret", "BLOB"},
          {"last_totp_counter", "INTEGER"}, {"backup_code_hashes", "TEXT"}, {"must_change_password", "INTEGER"},
          {"failed_attempts", "INTEGER"}, {"locked_until", "INTEGER"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const Account *a : network.accounts().all())
                 rows.append({keyOf(a->id),
                              {a->id, {}, a->phone, a->login, a->displayName, a->salt, a->passwordHash,
                               number(a->iterations), listValue(a->permissions), listValue(a->companyIds),
                               flag(a->totpRequired), a->totpSecret, number(a->lastTotpCounter),
                               bytesListValue(a->backupCodeHashes), flag(a->mustChangePassword),
                               number(a->failedAttempts), timeValue(a->lockedUntil)},
                              {}});
             return rows;
         }},
        {"sessions",
         {{"token_digest", "BLOB"}, {"account_id", "TEXT"}, {"company_id", "TEXT"}, {"expires_at", "INTEGER"}},
         false, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             // The hash gives its entries in no fixed order. That does no harm, since the table
             // has no position and save() finds rows by key.
             const QHash<QByteArray, Session> &sessions = network.accounts().sessions();
             for (auto it = sessions.begin(); it != sessions.end(); ++it)
                 rows.append({it.key(), {it.key(), it->accountId, it->companyId, timeValue(it->expiresAt)}, {}});
             return rows;
         }},
        {"stored_replies",
         {{"key", "BLOB"}, {"position", "INTEGER"}, {"fingerprint", "BLOB"}, {"status", "INTEGER"}, {"body", "BLOB"}},
         true, nullptr, {},
         [](const Network &network) {
             QList<Row> rows;
             for (const QByteArray &key : network.storedReplyKeys()) {
                 const auto reply = network.storedReply(key);
                 // A key without a reply gives no row. If it had been saved before, the next
                 // save() removes it from the database.
                 if (reply)
                     rows.append({key, {key, {}, reply->fingerprint, number(reply->status), reply->body}, {}});
             }
             return rows;
         }},
    };
    return list;
}

// The applied events stand apart from tables() because the list normally grows at its end: save()
// appends the new ones and need not compare the old. The order here is shared by eventValues() and
// by the column numbers in load().
const QList<Column> eventColumns{{"seq", "INTEGER"},       {"client_event_id", "TEXT"}, {"device_id", "TEXT"},
                                        {"task_id", "TEXT"},      {"step", "TEXT"},            {"offline", "INTEGER"},
                                        {"occurred_at", "TEXT"},  {"applied_at", "INTEGER"},   {"body", "TEXT"}};

// The values in the order of eventColumns. The moment an event occurred is kept as the text it
// holds, the moment it was applied as milliseconds.
QVariantList eventValues(const AppliedEvent &event)
{
    return {number(event.seq),    event.clientEventId,         event.deviceId,
            event.taskId,         event.step,                  flag(event.offline),
            event.occurredAt,     timeValue(event.appliedAt),  compact(event.body)};
}

// Keeps the order of the list, on which the column numbers of Reader and the positions of bound
// values rest.
QString columnNames(const QList<Column> &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names.append(QLatin1String(column.name));
    return names.join(QStringLiteral(", "));
}

// For the sessions with replace set this gives "INSERT OR REPLACE INTO sessions (token_digest,
// account_id, company_id, expires_at) VALUES (?, ?, ?, ?)". The text is the same for each row of a
// table, so exec() prepares it once. Records use replace, as their key may be there already; child
// rows and events use a plain INSERT.
QString insertInto(const char *table, const QList<Column> &columns, bool replace)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(replace ? QStringLiteral("INSERT OR REPLACE") : QStringLiteral("INSERT"), QLatin1String(table),
             columnNames(columns), marks.join(QStringLiteral(", ")));
}

// The key may name several columns, as in "order_id, position" for the items of an order. A table
// that exists is left as it is, so this does not add a column to an older database.
QString createTable(const char *table, const QList<Column> &columns, const QString &key)
{
    QStringList parts;
    for (const Column &column : columns)
        parts.append(QStringLiteral("%1 %2").arg(QLatin1String(column.name), QLatin1String(column.type)));
    parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(key));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QLatin1String(table), parts.join(QStringLiteral(", ")));
}

// Qt keeps database connections by name for the whole process, and a name used again would replace
// the earlier connection. Counting up gives each store its own.
int nextConnection = 0;

// What SQLite said, without Qt's words around it.
QString sqlText(const QSqlError &error)
{
    // An error that does not come from the database itself may have no database text; then Qt's
    // whole text is used.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

Store::Store() = default;

// The order matters: SQLite cannot fully close a connection that still has prepared statements,
// and Qt wants no QSqlDatabase handle left when the connection is removed. The lock goes last, so
// that another process cannot take the folder while the database is still closing.
Store::~Store()
{
    prepared_.clear();
    if (db_.isValid()) {
        db_.close();
        // Drops this store's own handle; while it is alive, removeDatabase() warns that the
        // connection is still in use.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
    if (lock_)
        lock_->unlock();
}

// Used by open() when no folder is given. On Linux the generic data location is usually
// ~/.local/share.
QString Store::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/vemba_devserver");
}

// Puts the path of the file before the message. In memory file_ stays empty, and the message
// stands alone.
QString Store::failure(const QString &what) const
{
    return file_.isEmpty() ? what : QStringLiteral("%1: %2").arg(file_, what);
}

// Runs one statement with its values bound in order, one per question mark. Prepared queries are
// kept in prepared_ under their SQL text, so a save of many rows parses each text once. A
// statement that fails to prepare is not kept. On failure the error gets SQLite's words alone; the
// caller adds the path.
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
    // Releases what the run still holds while keeping the statement prepared for its next use.
    query.finish();
    return true;
}

// Opens or creates the database; load() and save() come after it. With inMemory set, the folder
// and reset play no part, nothing is locked and file_ stays empty, which the other methods take as
// the sign of a database without a file. Returns false with the error filled in at the first step
// that fails.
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
        // Access is narrowed to the owner just for a folder made here; one that already existed
        // keeps its permissions.
        if (!QFileInfo(dir).isDir()) {
            if (!QDir().mkpath(dir)) {
                *error = QStringLiteral("cannot make the data folder %1").arg(dir);
                return false;
            }
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        lock_ = std::make_unique<QLockFile>(dir + QStringLiteral("/vemba_devserver.lock"));
        // With 0 a lock never counts as stale because of its age. A server may run for days, and
        // by the default limit its lock could be taken from it; a lock left by a process that no
        // longer runs is still recognised by its process id.
        lock_->setStaleLockTime(0);
        // Does not wait: if the folder is taken, the user is told at once which process holds it.
        if (!lock_->tryLock(0)) {
            qint64 pid = 0;
            QString host, application;
            // The process id is used in the message for a lock held by someone else. Other
            // failures, such as a folder that cannot be written, have no holder to name.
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
        // Runs after the lock is taken, so a reset cannot delete files another server is working
        // with. The -wal and -shm files belong to the database file; a log left behind could be
        // taken for part of the new one. A file that is not there is passed over.
        if (reset) {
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
    // Comes after the open, since on a first start there is no file before it.
    if (!file_.isEmpty())
        QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
    // The check goes first, so that a damaged, foreign or newer database is refused before any
    // table is added to it.
    return check(error) && createSchema(error);
}

// Decides whether the database can be used: SQLite's own check, then whether it has our meta
// table, then the schema version. A database without tables is new and passes. Sets hasNetwork_
// when a version is found, that is, when a network was saved in it.
bool Store::check(QString *error)
{
    const QString advice = QStringLiteral(" (move the file away, or start with --reset-data to begin afresh)");
    QSqlQuery query(db_);
    // This fails outright when the file is no SQLite database; a damaged one gives rows that
    // describe the damage, a good one a single row "ok".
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
    // Tables without a meta table mean some other program's database, which must not be mixed with
    // ours.
    if (!existing.contains(QStringLiteral("meta"))) {
        *error = failure(QStringLiteral("this is not a vemba_devserver database")) + advice;
        return false;
    }
    if (!query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'schema'"))) {
        *error = failure(sqlText(query.lastError())) + advice;
        return false;
    }
    // The tables can exist without this row, when a server stopped before its first save. That is
    // accepted, and hasNetwork_ is not set.
    if (query.next()) {
        bool ok = false;
        const int version = query.value(0).toInt(&ok);
        // Text such as "abc" and numbers below 1 are refused.
        if (!ok || version < 1) {
            *error = failure(QStringLiteral("the database names no schema version it can be read by")) + advice;
            return false;
        }
        // A newer schema may hold things this code would not read and would lose at the next save.
        // The same or a lower version goes on.
        if (version > schemaVersion) {
            *error = failure(QStringLiteral("the database was made by a newer vemba_devserver (schema %1)").arg(version)) + advice;
            return false;
        }
        hasNetwork_ = true;
    }
    return true;
}

// Makes what is missing and leaves what is there, so it runs at each start, on a new database as
// on an old one.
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
    statements.append(createTable("applied_events", eventColumns, QStringLiteral("seq")));
    // Each client event id may stand once. Inserting a second event with the same id fails, and
    // the whole save is then rolled back.
    statements.append(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS applied_events_by_id ON applied_events (client_event_id)"));
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = failure(QStringLiteral("cannot make the tables: %1").arg(sqlText(query.lastError())));
            return false;
        }
    }
    return true;
}

// Fills the network from the database. All tables are read into local records first, so an
// unreadable table or value leaves the network as it was. Parents are read before their children,
// which are attached through orderIndex and taskIndex. At the end saved_, nextPosition_ and the
// event marks are set up so that the next save() knows what is there.
bool Store::load(Network &network, QString *error)
{
    KitchenRecords kitchen;
    std::vector<Device> devices;
    QList<AppliedEvent> events;
    std::vector<Account> accounts;
    QHash<QByteArray, Session> sessions;
    QList<QPair<QByteArray, StoredReply>> replies;
    QHash<QString, QString> meta;
    QHash<QString, QHash<QByteArray, qint64>> positions;  // per table: every key in the database, with its position
    // Indexes and not pointers: the vectors grow while they are filled, and a pointer to an
    // element would not survive the move.
    QHash<QByteArray, qsizetype> orderIndex, taskIndex;

    // Runs take on each row in the given order and stops at the first row with a problem. take
    // itself cannot stop the reading; it reports through the Reader.
    auto read = [&](const char *table, const QList<Column> &columns, const QString &order,
                    const std::function<void(Reader &, const QByteArray &)> &take) {
        QSqlQuery query(db_);
        // The rows are visited once from first to last, so Qt need not keep those already read.
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columnNames(columns), QLatin1String(table), order))) {
            *error = failure(QStringLiteral("cannot read %1: %2").arg(QLatin1String(table), sqlText(query.lastError())));
            return false;
        }
        while (query.next()) {
            Reader reader(query, table);
            const QByteArray key = query.value(0).toByteArray();
            take(reader, key);
            if (!reader.problem.isEmpty()) {
                *error = failure(QStringLiteral("the database is damaged: %1").arg(reader.problem));
                return false;
            }
        }
        return true;
    };
    // Gives a function that notes the position, column 1 of a positioned table, under the row's
    // key.
    auto position = [&positions](const char *table) {
        return [&positions, table](Reader &r, const QByteArray &key) { positions[QLatin1String(table)].insert(key, r.integer(1)); };
    };

    const QList<Table> &all = tables();
    auto tableNamed = [&all](const char *name) -> const Table & {
        for (const Table &table : all)
            if (qstrcmp(table.name, name) == 0)
                return table;
        // The names passed in are literals that stand in tables(). A misspelt one would be
        // undefined behaviour, not an error message, so a renamed table must be renamed here too.
        Q_UNREACHABLE();
    };
    // Each read is tied to the ones before by ok, so after a failure the rest is skipped and the
    // first error stays.
    bool ok = read("meta", tableNamed("meta").columns, QStringLiteral("key"), [&](Reader &r, const QByteArray &key) {
        meta.insert(QString::fromUtf8(key), r.text(1));
        // This table has no position; the 0 just records that the key is in the database.
        positions[QStringLiteral("meta")].insert(key, 0);
    });
    ok = ok && read("companies", tableNamed("companies").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        // Column 1 is the position, so the fields go on from column 2. This holds for the other
        // positioned tables too.
        position("companies")(r, key);
        kitchen.companies.push_back({r.text(0), r.text(2), r.text(3), r.text(4), r.list(5)});
    });
    ok = ok && read("restaurants", tableNamed("restaurants").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("restaurants")(r, key);
        kitchen.restaurants.push_back({r.text(0), r.text(2), r.text(3), r.text(4), r.truth(5), r.text(6), r.text(7)});
        kitchen.nextNumbers.insert(r.text(0), int(r.integer(8)));
    });
    ok = ok && read("stations", tableNamed("stations").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("stations")(r, key);
        kitchen.stations.push_back({r.text(0), r.text(2), r.text(3), r.text(4), r.truth(5)});
    });
    ok = ok && read("products", tableNamed("products").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("products")(r, key);
        Product p;
        p.variantId = r.text(0);
        p.restaurantId = r.text(2);
        p.name = r.text(3);
        p.category = r.text(4);
        p.stationId = r.text(5);
        p.modifiers = r.list(6);
        p.modifierKinds = r.list(7);
        p.stopped = r.truth(8);
        p.stopReason = r.text(9);
        kitchen.products.push_back(std::move(p));
    });
    ok = ok && read("assignments", tableNamed("assignments").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("assignments")(r, key);
        kitchen.assignments.append({r.text(0), r.text(2), r.text(3), r.text(4), r.text(5)});
    });
    ok = ok && read("orders", tableNamed("orders").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("orders")(r, key);
        Order o;
        o.id = r.text(0);
        o.restaurantId = r.text(2);
        o.number = int(r.integer(3));
        o.orderType = r.text(4);
        o.source = r.text(5);
        o.timing = r.text(6);
        o.comment = r.text(7);
        o.priority = int(r.integer(8));
        o.status = r.text(9);
        o.createdAt = r.time(10);
        o.promisedAt = r.time(11);
        o.promisedReadyAt = r.time(12);
        o.readyAt = r.time(13);
        o.pickedUpAt = r.time(14);
        o.cancelledAt = r.time(15);
        o.courierArrivedAt = r.time(16);
        o.cancelReason = r.text(17);
        o.overrideReason = r.text(18);
        o.overrideBy = r.text(19);
        o.taskIds = r.list(20);
        o.forced = r.lateness(21);
        // Taken before the push, so it is the index the order is about to get.
        orderIndex.insert(key, qsizetype(kitchen.orders.size()));
        kitchen.orders.push_back(std::move(o));
    });
    // Must follow the orders, whose index it looks up. Sorting by position within an order
    // restores the sequence of its items.
    ok = ok && read("order_items", tableNamed("orders").childColumns, QStringLiteral("order_id, position"), [&](Reader &r, const QByteArray &key) {
        const auto found = orderIndex.constFind(key);
        if (found == orderIndex.constEnd())
            return;  // an item of no order: dropped
        OrderItem item;
        item.id = r.text(2);
        item.assemblyItemId = r.text(3);
        item.productId = r.text(4);
        item.stationId = r.text(5);
        item.name = r.text(6);
        item.quantity = int(r.integer(7));
        item.checked = r.truth(8);
        kitchen.orders.at(*found).items.append(item);
    });
    ok = ok && read("tasks", tableNamed("tasks").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("tasks")(r, key);
        Task t;
        t.id = r.text(0);
        t.orderId = r.text(2);
        t.stationId = r.text(3);
        t.restaurantId = r.text(4);
        t.status = r.text(5);
        t.plannedStartAt = r.time(6);
        t.holdUntil = r.time(7);
        t.createdAt = r.time(8);
        t.startedAt = r.time(9);
        t.readyAt = r.time(10);
        t.readyUndoUntil = r.time(11);
        t.cancelledAt = r.time(12);
        t.remakeOf = r.text(13);
        t.remakeReason = r.text(14);
        t.cancelReason = r.text(15);
        t.problemReason = r.text(16);
        t.problemComment = r.text(17);
        t.statusBeforeProblem = r.text(18);
        t.forced = r.lateness(19);
        taskIndex.insert(key, qsizetype(kitchen.tasks.size()));
        kitchen.tasks.push_back(std::move(t));
    });
    ok = ok && read("task_items", tableNamed("tasks").childColumns, QStringLiteral("task_id, position"), [&](Reader &r, const QByteArray &key) {
        const auto found = taskIndex.constFind(key);
        // A task item without its task is dropped, as with the items of orders.
        if (found == taskIndex.constEnd())
            return;
        TaskItem item;
        item.orderItemId = r.text(2);
        item.partNo = int(r.integer(3));
        item.name = r.text(4);
        item.quantity = int(r.integer(5));
        item.modifiers = r.list(6);
        item.modifierKinds = r.list(7);
        item.comment = r.text(8);
        item.status = r.text(9);
        item.markedAt = r.time(10);
        kitchen.tasks.at(*found).items.append(item);
    });
    ok = ok && read("devices", tableNamed("devices").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("devices")(r, key);
        Device d;
        d.id = r.text(0);
        d.kind = r.text(2);
        d.restaurantId = r.text(3);
        d.stationId = r.text(4);
        d.name = r.text(5);
        d.tokenDigest = r.bytes(6);
        d.bound = r.truth(7);
        d.boundAt = r.time(8);
        d.screenTheme = r.text(9);
        d.readyUndoSeconds = int(r.integer(10));
        d.overrides = r.object(11);
        devices.push_back(std::move(d));
    });
    // Events have no entry in positions: their seq is both key and order, and save() follows them
    // by count.
    ok = ok && read("applied_events", eventColumns, QStringLiteral("seq"), [&](Reader &r, const QByteArray &) {
        AppliedEvent event;
        event.seq = r.integer(0);
        event.clientEventId = r.text(1);
        event.deviceId = r.text(2);
        event.taskId = r.text(3);
        event.step = r.text(4);
        event.offline = r.truth(5);
        event.occurredAt = r.text(6);
        event.appliedAt = r.time(7);
        event.body = r.object(8);
        events.append(event);
    });
    ok = ok && read("accounts", tableNamed("accounts").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("accounts")(r, key);
        Account a;
        a.id = r.text(0);
        a.phone = r.text(2);
        a.login = r.text(3);
        a.displayName = r.text(4);
        a.salt = r.bytes(5);
        a.passwordHash = r.bytes(6);
        a.iterations = int(r.integer(7));
        a.permissions = r.list(8);
        a.companyIds = r.list(9);
        a.totpRequired = r.truth(10);
        a.totpSecret = r.bytes(11);
        a.lastTotpCounter = r.integer(12);
        a.backupCodeHashes = r.bytesList(13);
        a.mustChangePassword = r.truth(14);
        a.failedAttempts = int(r.integer(15));
        a.lockedUntil = r.time(16);
        accounts.push_back(std::move(a));
    });
    ok = ok && read("sessions", tableNamed("sessions").columns, QStringLiteral("token_digest"), [&](Reader &r, const QByteArray &key) {
        // Noted like the meta rows, so that a session the accounts do not keep is removed by the
        // next save.
        positions[QStringLiteral("sessions")].insert(key, 0);
        sessions.insert(key, Session{r.text(1), r.text(2), r.time(3)});
    });
    ok = ok && read("stored_replies", tableNamed("stored_replies").columns, QStringLiteral("position"), [&](Reader &r, const QByteArray &key) {
        position("stored_replies")(r, key);
        replies.append({key, StoredReply{r.bytes(2), int(r.integer(3)), r.bytes(4)}});
    });
    if (!ok)
        return false;
    // save() uses the number of saved events as the index of the first one to write, which works
    // only without gaps. With seq 1, 2, 4 the third event (i = 2) should have 3, and the load is
    // refused.
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).seq != i + 1) {
            *error = failure(QStringLiteral("the database is damaged: the applied events are not numbered one after another"));
            return false;
        }
    }
    // A key missing from meta gives 0.
    auto counter = [&meta](const char *key) { return meta.value(QLatin1String(key)).toULongLong(); };
    kitchen.nextId = counter("kitchen_next_id");
    QString why;
    // The kitchen comes first because it can refuse its records; the devices and the accounts are
    // then not touched.
    if (!network.kitchen().restore(std::move(kitchen), &why)) {
        *error = failure(QStringLiteral("the database is damaged: %1").arg(why));
        return false;
    }
    network.devices().restore(std::move(devices), events, counter("devices_next_id"));
    network.accounts().restore(std::move(accounts), std::move(sessions), counter("accounts_next_id"));
    network.restoreReplies(replies);

    // What is saved now: the network as it came out (so the next save writes only what changes), and every other
    // key the database holds (so that the next save removes what the network left out, such as expired sessions).
    saved_.clear();
    nextPosition_.clear();
    for (auto table = positions.begin(); table != positions.end(); ++table) {
        qint64 next = 0;
        for (auto it = table->begin(); it != table->end(); ++it) {
            saved_[table.key()].insert(it.key(), Saved{{QVariant(QStringLiteral("(read)"))}, {}});
            // One above the highest position in use: positions 0, 1 and 5 give 6. Gaps left by
            // removed rows are not filled, so a new row sorts after the old ones.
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
            // Puts in the position the database holds, so that save() finds it again and does not
            // give the row a new one.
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

// Writes the difference between the network and saved_, as one transaction: either all of it is in
// the database or none. Without an open database it does nothing and reports success. After a
// failure the remembered state is unchanged, so the next call works out the same difference again
// and retries it.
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
    // Works on a copy, so that positions handed out in a save that fails are not used up.
    QHash<QString, qint64> positions = nextPosition_;
    for (const Table &table : tables()) {
        const QString name = QLatin1String(table.name);
        const QHash<QByteArray, Saved> &saved = saved_[name];
        QSet<QByteArray> present;
        for (Row &row : table.rows(network)) {
            present.insert(row.key);
            const auto found = saved.constFind(row.key);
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
                // Children count as changed for a new row, so child rows left under the same key
                // are deleted before the new ones go in.
                upserts.append({&table, std::move(row), true});
                continue;
            }
            const bool childrenChanged = found->children != row.children;
            // A change in the children alone writes the parent row again too, with the values it
            // had.
            if (found->values != row.values || childrenChanged)
                upserts.append({&table, std::move(row), childrenChanged});
        }
        // What is remembered but no longer in the network has to go. The key is bound in the type
        // of its column, since in SQLite a text never equals a blob and the DELETE would match
        // nothing.
        for (auto it = saved.begin(); it != saved.end(); ++it)
            if (!present.contains(it.key()))
                removals.append({&table, it.key(), qstrcmp(table.columns.first().type, "BLOB") == 0
                                                       ? QVariant(it.key())
                                                       : QVariant(QString::fromUtf8(it.key()))});
    }
    const QList<AppliedEvent> &events = network.devices().appliedRecords();
    // Appending is enough while the saved events are still the start of the list. That is judged
    // by the length and by the id of the last saved event; the length is tested first, which keeps
    // the index in range. With 5 saved and 7 now, the event at index 4 is compared, and if it
    // matches, indexes 5 and 6 are written.
    const bool rewriteEvents = events.size() < savedEvents_ ||
                               (savedEvents_ > 0 && events.at(savedEvents_ - 1).clientEventId != lastSavedEvent_);
    const qsizetype firstEvent = rewriteEvents ? 0 : savedEvents_;
    // With nothing to write no transaction is begun, so frequent calls cost the comparison but no
    // disk access.
    if (upserts.isEmpty() && removals.isEmpty() && firstEvent == events.size() && !rewriteEvents)
        return true;

    QString why;
    if (!db_.transaction()) {
        *error = failure(sqlText(db_.lastError()));
        return false;
    }
    // Undoes the whole transaction. why is read when this runs, so it has to be set before.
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
        // The tables are made without foreign keys, so deleting a record does not take its child
        // rows along.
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
        // Unchanged children are left alone. Replacing the parent row does not touch them, as
        // nothing in the schema ties the two tables together.
        if (!table.childName || !upsert.childrenChanged)
            continue;
        // The children are replaced as a whole. Deleting first makes room for the plain INSERTs,
        // which would otherwise collide on parent key and position.
        if (!exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table.childName),
                                                                   QLatin1String(table.childColumns.first().name)),
                  {upsert.row.values.first()}, &why))
            return fail();
        for (const QVariantList &child : upsert.row.children)
            if (!exec(insertInto(table.childName, table.childColumns, false), child, &why))
                return fail();
    }
    // Empties the table first, as the events are then written again from the start and their seq
    // would collide.
    if (rewriteEvents && !exec(QStringLiteral("DELETE FROM applied_events"), {}, &why))
        return fail();
    for (qsizetype i = firstEvent; i < events.size(); ++i)
        if (!exec(insertInto("applied_events", eventColumns, false), eventValues(events.at(i)), &why))
            return fail();
    if (!db_.commit()) {
        why = sqlText(db_.lastError());
        return fail();
    }

    // Reached after a successful commit. From here on the remembered state is brought level with
    // the database; doing it earlier would make a failed save look done, and its changes would not
    // be written again.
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

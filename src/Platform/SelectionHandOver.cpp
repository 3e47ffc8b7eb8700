#include "SelectionHandOver.h"

#include "Platform/MainThread.h"
#include "Platform/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace SelectionHandOver {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *pointer)
{
    return Reply<T>(pointer, &std::free);
}

// The drag-and-drop messages' words, as the protocol lays them out.
constexpr int xdndSourceWord = 0;
constexpr int xdndFlagsWord = 1;
constexpr int xdndDropTimeWord = 2;

// Watches the app's own X events, on the main thread, before Qt handles
// them: the drop message Qt is about to deliver, with the types its drag
// offered as it entered. Qt delivers a drop while it handles its message,
// so the drop is the one being delivered until the next event comes.
class Watch final : public QAbstractNativeEventFilter {
public:
    explicit Watch(xcb_connection_t *c)
        : m_enterMessage(X11Connection::atom(c, "XdndEnter"))
        , m_dropMessage(X11Connection::atom(c, "XdndDrop"))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        m_drop.reset();
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 32)
            return false;
        const uint32_t *words = client->data.data32;
        if (client->type == m_enterMessage) {
            m_enterSource = words[xdndSourceWord];
            m_enterOffered.clear();
            for (int word = 2; word < 5; ++word) {
                if (words[word] != XCB_ATOM_NONE)
                    m_enterOffered.append(words[word]);
            }
            m_enterOfferedOnOwner = (words[xdndFlagsWord] & 1) != 0;
        } else if (client->type == m_dropMessage) {
            Source drop;
            drop.selection = QByteArrayLiteral("XdndSelection");
            drop.owner = words[xdndSourceWord];
            drop.time = words[xdndDropTimeWord];
            if (drop.owner == m_enterSource) {
                drop.offered = m_enterOffered;
                drop.offeredOnOwner = m_enterOfferedOnOwner;
            }
            m_drop = drop;
        }
        return false;
    }

    std::optional<Source> takeDrop() { return std::exchange(m_drop, std::nullopt); }

private:
    xcb_atom_t m_enterMessage;
    xcb_atom_t m_dropMessage;
    xcb_window_t m_enterSource = XCB_WINDOW_NONE;
    QList<uint32_t> m_enterOffered;
    bool m_enterOfferedOnOwner = false;
    std::optional<Source> m_drop;
};

Watch *installedWatch()
{
    static Watch *watch = []() -> Watch * {
        xcb_connection_t *c = X11Connection::app();
        if (!c)
            return nullptr;
        // Lives as long as the app: the filter is never removed.
        auto *installed = new Watch(c);
        QCoreApplication::instance()->installNativeEventFilter(installed);
        return installed;
    }();
    return watch;
}

// The names of atoms the owners' lists and the data's properties use.
struct Atoms {
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t typeList = XCB_ATOM_NONE;
    // The property the last conversion was asked into.
    xcb_atom_t property = XCB_ATOM_NONE;
};

// How plain text may be offered, best first: UTF-8 ones, then Latin-1.
const QList<QByteArray> &plainTextTargets()
{
    static const QList<QByteArray> names = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain;charset=UTF-8",
                                            "text/plain", "STRING", "TEXT"};
    return names;
}

// The MIME type a target stands for, as Qt names them; none for the
// protocol's own targets (TARGETS, TIMESTAMP…).
QString mimeTypeOf(const QByteArray &target)
{
    if (plainTextTargets().contains(target))
        return QStringLiteral("text/plain");
    if (!target.contains('/'))
        return {};
    return QString::fromLatin1(target).toLower();
}

// A connection of the calling thread's own, with a window the owner hands
// the data to, told of every change of the selection's owner.
class Requestor final {
public:
    Requestor(const QByteArray &display, const QByteArray &selection)
    {
        int screenNumber = 0;
        m_c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int skipped = 0; skipped < screenNumber && screens.rem > 1; ++skipped)
            xcb_screen_next(&screens);
        const xcb_window_t root = screens.data->root;
        m_window = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        const char *names[] = {selection.constData(), "TARGETS", "INCR", "XdndTypeList"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(m_c, 0, uint16_t(std::strlen(names[i])), names[i]);
        xcb_atom_t *fields[] = {&m_atoms.selection, &m_atoms.targets, &m_atoms.incr, &m_atoms.typeList};
        for (size_t i = 0; i < std::size(names); ++i) {
            const auto answer = reply(xcb_intern_atom_reply(m_c, cookies[i], nullptr));
            *fields[i] = answer ? answer->atom : XCB_ATOM_NONE;
        }
        const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(m_c, &xcb_xfixes_id);
        if (xfixes && xfixes->present) {
            reply(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 1, 0), nullptr));
            xcb_xfixes_select_selection_input(m_c, m_window, m_atoms.selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                                  | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                                  | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            m_ownerChangeEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        }
        xcb_flush(m_c);
    }
    ~Requestor() { xcb_disconnect(m_c); }
    Requestor(const Requestor &) = delete;
    Requestor &operator=(const Requestor &) = delete;

    bool connected() const { return !xcb_connection_has_error(m_c) && m_atoms.selection != XCB_ATOM_NONE; }
    const Atoms &atoms() const { return m_atoms; }

    xcb_window_t owner()
    {
        const auto answer = reply(xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_atoms.selection), nullptr));
        return answer ? answer->owner : XCB_WINDOW_NONE;
    }

    // The property of the window the owner was asked to put `target` in
    // once it has, or none when it refused. Each type goes into a property
    // of its own: an owner left waiting to hand a larger one over in
    // increments takes any change of its property as the next request.
    Result<xcb_atom_t, Failure> convert(xcb_atom_t target, std::uint32_t time, std::chrono::milliseconds patience)
    {
        const QByteArray name = "QUILLSTEAD_HANDED_OVER_" + QByteArray::number(++m_conversions);
        m_atoms.property = X11Connection::atom(m_c, name.constData());
        xcb_convert_selection(m_c, m_window, m_atoms.selection, target, m_atoms.property, time);
        xcb_flush(m_c);
        Result<xcb_atom_t, Failure> property = Failure::TimedOut;
        const std::optional<Failure> failed = waitFor(patience, [&](const xcb_generic_event_t *event) {
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            if (notify->requestor != m_window || notify->selection != m_atoms.selection || notify->target != target)
                return false;
            property = notify->property;
            return true;
        });
        if (failed)
            return *failed;
        return property;
    }

    // The bytes the owner put in the property, in increments when it said
    // so, up to `maxBytes`: none past that (the rest is not asked for).
    Result<std::optional<QByteArray>, Failure> take(qint64 maxBytes, std::chrono::milliseconds patience)
    {
        const xcb_atom_t property = m_atoms.property;
        auto head = reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        if (!head)
            return Failure::NoConnection;
        if (head->type != m_atoms.incr) {
            const qint64 size = qint64(xcb_get_property_value_length(head.get())) + head->bytes_after;
            if (size > maxBytes)
                return std::optional<QByteArray>();
            const auto whole = reply(xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t((size + 3) / 4)),
                nullptr));
            if (!whole)
                return Failure::NoConnection;
            return std::optional(QByteArray(static_cast<const char *>(xcb_get_property_value(whole.get())),
                                            xcb_get_property_value_length(whole.get())));
        }
        // In increments: its first word is at least the whole size.
        const qint64 announced = xcb_get_property_value_length(head.get()) >= 4
            ? qint64(*static_cast<const uint32_t *>(xcb_get_property_value(head.get())))
            : 0;
        if (announced > maxBytes)
            return std::optional<QByteArray>();
        // Deleting the property asks for the first increment, and each read the next.
        xcb_delete_property(m_c, m_window, property);
        xcb_flush(m_c);
        QByteArray bytes;
        bytes.reserve(announced);
        for (;;) {
            const std::optional<Failure> failed = waitFor(patience, [&](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                return notify->window == m_window && notify->atom == property
                    && notify->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (failed)
                return *failed;
            const auto part = reply(xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
            if (!part)
                return Failure::NoConnection;
            const int length = xcb_get_property_value_length(part.get());
            if (length == 0)
                return std::optional(bytes);
            if (bytes.size() + length > maxBytes)
                return std::optional<QByteArray>();
            bytes.append(static_cast<const char *>(xcb_get_property_value(part.get())), length);
        }
    }

    // The atoms a property of `window` lists (what a drag offers).
    QList<xcb_atom_t> listedOn(xcb_window_t window, xcb_atom_t property)
    {
        const auto list = reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, property, XCB_ATOM_ATOM, 0, 4096), nullptr));
        return list ? atomsIn(list.get()) : QList<xcb_atom_t>();
    }

    static QList<xcb_atom_t> atomsIn(xcb_get_property_reply_t *list)
    {
        QList<xcb_atom_t> atoms;
        if (list->format != 32)
            return atoms;
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(list));
        const int count = xcb_get_property_value_length(list) / int(sizeof(xcb_atom_t));
        atoms.reserve(count);
        for (int i = 0; i < count; ++i)
            atoms.append(values[i]);
        return atoms;
    }

    static QList<xcb_atom_t> atomsIn(const QByteArray &bytes)
    {
        QList<xcb_atom_t> atoms;
        for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= bytes.size(); at += sizeof(xcb_atom_t)) {
            xcb_atom_t atom = XCB_ATOM_NONE;
            std::memcpy(&atom, bytes.constData() + at, sizeof atom);
            atoms.append(atom);
        }
        return atoms;
    }

    QList<QByteArray> namesOf(const QList<xcb_atom_t> &atoms)
    {
        QList<xcb_get_atom_name_cookie_t> cookies;
        for (xcb_atom_t atom : atoms)
            cookies.append(xcb_get_atom_name(m_c, atom));
        QList<QByteArray> names;
        for (const xcb_get_atom_name_cookie_t &cookie : cookies) {
            const auto name = reply(xcb_get_atom_name_reply(m_c, cookie, nullptr));
            names.append(name ? QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()))
                              : QByteArray());
        }
        return names;
    }

private:
    // Takes events until `wanted` takes one; fails when the selection
    // changes owner meanwhile, the connection goes, or `patience` passes
    // without the event.
    template <typename Wanted>
    std::optional<Failure> waitFor(std::chrono::milliseconds patience, Wanted &&wanted)
    {
        const QDeadlineTimer deadline(patience);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const auto held = reply(event);
                if ((event->response_type & 0x7f) == m_ownerChangeEvent) {
                    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
                    if (notify->selection == m_atoms.selection)
                        return Failure::OwnerChanged;
                }
                if (wanted(event))
                    return std::nullopt;
            }
            if (xcb_connection_has_error(m_c))
                return Failure::NoConnection;
            const qint64 left = deadline.remainingTime();
            if (left == 0)
                return Failure::TimedOut;
            pollfd descriptor{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::min<qint64>(left, 1000)));
        }
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    Atoms m_atoms;
    int m_ownerChangeEvent = -1;
    int m_conversions = 0;
};

} // namespace

void watch()
{
    assertMainThread();
    installedWatch();
}

std::optional<Source> clipboard(QClipboard::Mode mode)
{
    assertMainThread();
    xcb_connection_t *c = X11Connection::app();
    QClipboard *board = QGuiApplication::clipboard();
    if (!c || (mode != QClipboard::Clipboard && mode != QClipboard::Selection))
        return std::nullopt;
    if (mode == QClipboard::Clipboard ? board->ownsClipboard() : board->ownsSelection())
        return std::nullopt;
    Source source;
    source.selection = mode == QClipboard::Clipboard ? QByteArrayLiteral("CLIPBOARD") : QByteArrayLiteral("PRIMARY");
    // Who offers it as the paste is asked for; a round trip to the server
    // alone, which no other program can hold up.
    const xcb_atom_t selection = X11Connection::atom(c, source.selection.constData());
    const auto answer = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!answer || answer->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    source.display = qgetenv("DISPLAY");
    source.owner = answer->owner;
    return source;
}

std::optional<Source> takeDrop()
{
    assertMainThread();
    Watch *watched = installedWatch();
    if (!watched)
        return std::nullopt;
    std::optional<Source> drop = watched->takeDrop();
    if (drop)
        drop->display = qgetenv("DISPLAY");
    return drop;
}

} // namespace SelectionHandOver

namespace SelectionHandOver {

Result<Contents, Failure> read(const Source &source,
                               const std::function<QList<Wanted>(const QStringList &offered)> &choose,
                               std::chrono::milliseconds wait)
{
    Requestor requestor(source.display, source.selection);
    if (!requestor.connected())
        return Failure::NoConnection;
    // Told of any change of owner from here on: only the owner that offered
    // it is asked, and all of it is taken from that one.
    if (requestor.owner() != source.owner)
        return Failure::OwnerChanged;
    QList<xcb_atom_t> targets = source.offered;
    if (source.offeredOnOwner) {
        targets = requestor.listedOn(source.owner, requestor.atoms().typeList);
    } else if (source.offered.isEmpty()) {
        const Result<xcb_atom_t, Failure> listed = requestor.convert(requestor.atoms().targets, source.time, wait);
        if (!listed)
            return listed.error();
        if (*listed == XCB_ATOM_NONE)
            return Failure::Refused;
        const Result<std::optional<QByteArray>, Failure> list = requestor.take(64 * 1024, wait);
        if (!list)
            return list.error();
        if (*list)
            targets = Requestor::atomsIn(**list);
    }
    // Each MIME type by the first target that offers it (plain text by the best).
    const QList<QByteArray> names = requestor.namesOf(targets);
    Contents contents;
    QHash<QString, std::pair<xcb_atom_t, QByteArray>> targetOf;
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QString type = mimeTypeOf(names.at(i));
        if (type.isEmpty())
            continue;
        const auto known = targetOf.constFind(type);
        if (known == targetOf.cend()) {
            contents.offered.append(type);
            targetOf.insert(type, {targets.at(i), names.at(i)});
        } else if (type == QLatin1String("text/plain")
                   && plainTextTargets().indexOf(names.at(i)) < plainTextTargets().indexOf(known->second)) {
            targetOf.insert(type, {targets.at(i), names.at(i)});
        }
    }
    for (const Wanted &wanted : choose(contents.offered)) {
        const auto target = targetOf.constFind(wanted.format);
        if (target == targetOf.cend())
            continue;
        const Result<xcb_atom_t, Failure> property = requestor.convert(target->first, source.time, wait);
        if (!property)
            return property.error();
        if (*property == XCB_ATOM_NONE)
            return Failure::Refused;
        Result<std::optional<QByteArray>, Failure> bytes = requestor.take(wanted.maxBytes, wait);
        if (!bytes)
            return bytes.error();
        if (!*bytes) {
            contents.overBound.append(wanted.format);
            continue;
        }
        QByteArray data = std::move(**bytes);
        // Plain text is kept as UTF-8, whichever way it came.
        if (target->second == "STRING" || target->second == "TEXT")
            data = QString::fromLatin1(data).toUtf8();
        contents.data.append({wanted.format, std::move(data)});
    }
    // Whatever came after a change of owner is not taken; the last answer may have crossed it.
    if (requestor.owner() != source.owner)
        return Failure::OwnerChanged;
    return contents;
}

} // namespace SelectionHandOver

#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/commands.h"

namespace scrivlet {

// Answers an enabling query: the first object on the chain that has an enabling entry decides.
class TCommandEnabler {
public:
    explicit TCommandEnabler(CommandId id) : Id(id) {}
    void Enable(bool enable = true) { enabled_ = enable; handled_ = true; }
    bool isEnabled() const { return enabled_; }
    bool wasHandled() const { return handled_; }
    const CommandId Id;

private:
    bool enabled_ = false;
    bool handled_ = false;
};

// An object on the command routing chain. `Find` searches the object's own table first, then its
// bases' tables, as each class decides.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Runs the handler of `id`; false when no table of this object has a command entry for it.
    virtual bool dispatchCommand(CommandId id) = 0;
    // Runs the enabling entry of `tce.Id`; false when no table of this object has one.
    virtual bool dispatchEnabler(TCommandEnabler& tce) = 0;
    // True when a table of this object has a command entry for `id`.
    virtual bool hasCommand(CommandId id) const = 0;
};

// A static table binding the commands that the catalogue gives one class to that class's handlers,
// and their enabling rules to its enabling queries.
template <class T>
class ResponseTable {
public:
    using Handler = void (T::*)();
    using RowHandler = void (T::*)(const Command& row);
    using Enabler = void (T::*)(TCommandEnabler&);
    struct HandlerOf {
        CommandId id;
        Handler handler;
    };
    struct EnablerOf {
        Enabling rule;
        Enabler enabler;
    };

    // No entries: the table of an object that answers no command of its own.
    ResponseTable() = default;
    // One entry for each row that `answerer` answers: its handler from `handlers`, else `markup` for
    // a row with tag texts, and the enabler bound to its enabling rule, if any. A row that gets no
    // handler gets no entry.
    ResponseTable(Answerer answerer, std::initializer_list<HandlerOf> handlers,
                  std::initializer_list<EnablerOf> enablers, RowHandler markup = nullptr)
    {
        for (const Command& row : commands()) {
            if (row.answeredBy != answerer)
                continue;
            Entry e{row.id, &row};
            for (const HandlerOf& h : handlers)
                if (h.id == row.id)
                    e.handler = h.handler;
            if (!e.handler && !row.tags.open.empty())
                e.markup = markup;
            if (!e.handler && !e.markup)
                continue;
            for (const EnablerOf& en : enablers)
                if (en.rule == row.enabledWhen)
                    e.enabler = en.enabler;
            entries_.push_back(e);
        }
    }

    bool dispatchCommand(T* self, CommandId id) const {
        const Entry* e = find(id);
        if (!e)
            return false;
        if (e->handler)
            (self->*e->handler)();
        else
            (self->*e->markup)(*e->row);
        return true;
    }
    bool dispatchEnabler(T* self, TCommandEnabler& tce) const {
        const Entry* e = find(tce.Id);
        if (!e || !e->enabler)
            return false;
        (self->*e->enabler)(tce);
        return true;
    }
    bool hasCommand(CommandId id) const { return find(id) != nullptr; }

private:
    struct Entry {
        CommandId id;
        const Command* row;
        Handler handler = nullptr;
        RowHandler markup = nullptr;
        Enabler enabler = nullptr;
    };
    const Entry* find(CommandId id) const {
        const auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        return it == entries_.end() ? nullptr : &*it;
    }

    std::vector<Entry> entries_;
};

// An object on the routing chain that answers exactly the entries of its class's response table.
// `T` is the class that derives from it; the table outlives the object.
template <class T>
class ForwardingCommandTarget : public CommandTarget {
public:
    bool dispatchCommand(CommandId id) override { return table_.dispatchCommand(static_cast<T*>(this), id); }
    bool dispatchEnabler(TCommandEnabler& tce) override { return table_.dispatchEnabler(static_cast<T*>(this), tce); }
    bool hasCommand(CommandId id) const override { return table_.hasCommand(id); }

protected:
    explicit ForwardingCommandTarget(const ResponseTable<T>& table) : table_(table) {}

private:
    const ResponseTable<T>& table_;
};

} // namespace scrivlet

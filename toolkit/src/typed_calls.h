#pragma once

// Late-bound calls turned into typed ones. A component's operations are one table of rows, each
// naming a dispatch id and the member of the component's typed interface that carries it out;
// the arguments a call must pass follow from that member's signature, so the checks and
// conversions live here once. A row whose member takes a type a late-bound call cannot pass does
// not compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "toolkit/dispatch.h"
#include "toolkit/error.h"

namespace toolkit::typed {

// How a parameter type is passed in a Value.
template <class T>
struct Argument {
    static_assert(sizeof(T) == 0, "a late-bound call passes only text, a 32-bit number or a flag");
};
template <>
struct Argument<std::string> {
    static constexpr const char* what = "text";
};
template <>
struct Argument<std::int32_t> {
    static constexpr const char* what = "a number";
};
template <>
struct Argument<bool> {
    static constexpr const char* what = "a flag";
};

template <class T>
struct Parameter {
    using type = T;
    static constexpr bool optional = false;
};
// A trailing std::optional parameter may be left out by the caller.
template <class T>
struct Parameter<std::optional<T>> {
    using type = T;
    static constexpr bool optional = true;
};

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class... P>
constexpr std::size_t required_count() {
    std::size_t required = 0, at = 0;
    ((++at, required = Parameter<Plain<P>>::optional ? required : at), ...);
    return required;
}

template <class P>
Plain<P> convert(const char* operation, const std::vector<Value>& args, std::size_t at) {
    using T = typename Parameter<Plain<P>>::type;
    (void)Argument<T>::what;  // only the types a call can pass
    if (at >= args.size()) return Plain<P>{};  // an optional one left out
    if (const T* value = std::get_if<T>(&args[at])) return Plain<P>{*value};
    throw Error(operation, "argument " + std::to_string(at + 1) + " is not " + Argument<T>::what);
}

template <class P>
Value to_value(P&& value) {
    using T = Plain<P>;
    if constexpr (std::is_same_v<T, std::nullopt_t>) return Value{};
    else if constexpr (std::is_array_v<T> || std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        return std::string(value);
    else if constexpr (Parameter<T>::optional) return value ? Value{*value} : Value{};
    else return Value{std::forward<P>(value)};
}

template <class M>
struct Member;
template <class I, class R, class... P>
struct Member<R (I::*)(P...)> {
    using Interface = I;
    using Result = R;
    using Parameters = std::tuple<P...>;
    static constexpr std::size_t most = sizeof...(P);
    static constexpr std::size_t least = required_count<P...>();
};

template <class I>
struct Row {
    int id;
    const char* name;
    bool property;
    // What a call of it asks of the component beyond the call itself: the component's own word.
    int acts;
    // Throws Error for a call the operation does not take, the kind and arguments as given.
    void (*check)(const char* name, CallKind kind, const std::vector<Value>& args);
    // Carries out a checked call.
    Value (*apply)(I& target, CallKind kind, const std::vector<Value>& args);
};

template <auto M>
void check_method(const char* name, CallKind kind, const std::vector<Value>& args) {
    using S = Member<decltype(M)>;
    if (kind != CallKind::Method) throw Error(name, "is a method, not a property");
    if (args.size() < S::least || args.size() > S::most) {
        if (S::most == 0) throw Error(name, "takes no arguments");
        if (S::least == S::most) throw Error(name, "takes " + std::to_string(S::most) + " argument(s)");
        throw Error(name, "takes " + std::to_string(S::least) + " to " + std::to_string(S::most) + " arguments");
    }
    [&]<std::size_t... At>(std::index_sequence<At...>) {
        (convert<std::tuple_element_t<At, typename S::Parameters>>(name, args, At), ...);
    }(std::make_index_sequence<S::most>{});
}

template <auto M>
Value apply_method(typename Member<decltype(M)>::Interface& target, CallKind, const std::vector<Value>& args) {
    using S = Member<decltype(M)>;
    return [&]<std::size_t... At>(std::index_sequence<At...>) -> Value {
        if constexpr (std::is_void_v<typename S::Result>) {
            (target.*M)(convert<std::tuple_element_t<At, typename S::Parameters>>("", args, At)...);
            return {};
        } else {
            return to_value((target.*M)(convert<std::tuple_element_t<At, typename S::Parameters>>("", args, At)...));
        }
    }(std::make_index_sequence<S::most>{});
}

template <auto Get, auto Put>
void check_property(const char* name, CallKind kind, const std::vector<Value>& args) {
    using P = std::tuple_element_t<0, typename Member<decltype(Put)>::Parameters>;
    switch (kind) {
        case CallKind::Method: throw Error(name, "is a property, not a method");
        case CallKind::PropertyGet:
            if (!args.empty()) throw Error(name, "is read with no arguments");
            return;
        case CallKind::PropertyPut:
            if (args.size() != 1) throw Error(name, "is written with exactly one value");
            convert<P>(name, args, 0);
            return;
    }
}

template <auto Get, auto Put>
Value apply_property(typename Member<decltype(Get)>::Interface& target, CallKind kind, const std::vector<Value>& args) {
    using P = std::tuple_element_t<0, typename Member<decltype(Put)>::Parameters>;
    if (kind == CallKind::PropertyGet) return to_value((target.*Get)());
    (target.*Put)(convert<P>("", args, 0));
    return {};
}

// A row as written in a table: its id and member stay in its type, for calls checked at compile
// time; it turns into a Row for the late-bound ones.
template <int Id, auto M>
struct MethodRow {
    const char* name;
    int acts;
    static constexpr int id = Id;
    static constexpr auto member = M;
    using Interface = typename Member<decltype(M)>::Interface;
    constexpr Row<Interface> row() const { return {Id, name, false, acts, &check_method<M>, &apply_method<M>}; }
};

template <int Id, auto Get, auto Put>
struct PropertyRow {
    const char* name;
    int acts;
    static constexpr int id = Id;
    using Interface = typename Member<decltype(Get)>::Interface;
    constexpr Row<Interface> row() const {
        return {Id, name, true, acts, &check_property<Get, Put>, &apply_property<Get, Put>};
    }
};

template <int Id, auto M>
constexpr MethodRow<Id, M> method(const char* name, int acts = 0) {
    return {name, acts};
}

template <int Id, auto Get, auto Put>
constexpr PropertyRow<Id, Get, Put> property(const char* name, int acts = 0) {
    return {name, acts};
}

// The late-bound rows of a table of written rows, in its order.
template <class I, class Table>
constexpr auto rows_of(const Table& table) {
    return std::apply([](const auto&... written) { return std::array<Row<I>, sizeof...(written)>{written.row()...}; },
                      table);
}

template <class I, std::size_t N>
constexpr const Row<I>* find_row(const std::array<Row<I>, N>& rows, int id) {
    for (const auto& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

// The position of the row with an id in a table of written rows; the table's size if none.
template <int Id, class Table, std::size_t At = 0>
constexpr std::size_t position_of() {
    if constexpr (At == std::tuple_size_v<Table>) return At;
    else if constexpr (std::tuple_element_t<At, Table>::id == Id) return At;
    else return position_of<Id, Table, At + 1>();
}

// A call as the component was asked for it, checked against its row.
template <class I>
struct Call {
    const Row<I>* row;
    CallKind kind;
    std::vector<Value> args;

    Value apply(I& target) const { return row->apply(target, kind, args); }
};

}  // namespace toolkit::typed

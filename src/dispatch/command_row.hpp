#pragma once
// One row of the command table: the command's name, its parameters in reading order
// (arguments, then injected states) and the handler that reads them and calls the body.
//
// A row is declared with make_row(name, command, params...): each parameter reads itself
// from the call, the first failure answers, and the command gets the values, its states
// first, as every command declares them.
// The body's value is written with the records' compact writers (nothing gives null).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/change_bus.hpp"
#include "app/event_sink.hpp"
#include "app/managed_states.hpp"
#include "dispatch/command_handler.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes::records {

// A byte of a byte list: an integer from 0 to 255.
template <>
struct Codec<std::uint8_t> {
  static std::string_view expected() { return "u8"; }
  static bool read(json::Reader& r, std::uint8_t& out) {
    std::uint32_t wide = 0;
    if (!r.read_u32(wide, "u8")) return false;
    if (wide > 0xFF) return r.data_error(json::invalid_value_message(json::found_integer(std::uint64_t{wide}), "u8"));
    out = static_cast<std::uint8_t>(wide);
    return true;
  }
  static bool from_value(const json::Value& v, std::uint8_t& out, std::string& e) {
    std::uint64_t wide = 0;
    if (!json::to_unsigned(v, wide, 0xFF, "u8", e)) return false;
    out = static_cast<std::uint8_t>(wide);
    return true;
  }
  static void write(json::Writer& w, std::uint8_t v) { w.u64(v); }
  static json::Value to_value(std::uint8_t v) { return json::Value(std::uint64_t{v}); }
};

}  // namespace tes::records

namespace tes::dispatch {

// What the dispatcher is given besides the call: the registered states and the
// application handle's events. Either may be missing in tests.
struct DispatchContext {
  ManagedStates* states = nullptr;
  EventSink* events = nullptr;
};

// One call being handled: its name, its payload and the context.
struct Call {
  std::string_view command;
  // The argument object; none when the payload is a raw byte body.
  const json::Value* payload = nullptr;
  const DispatchContext* context = nullptr;
};

enum class ParamKind {
  Text,
  OptionalText,
  Boolean,
  SignedInteger,
  UnsignedInteger,
  OptionalFloat,
  PositionList,
  ByteList,
  Record,
  State,  // an injected state: never looked up in the payload
};

struct ParamInfo {
  std::string_view key;
  ParamKind kind;
  // For Record: the record's name; for State: the state's type name.
  std::string_view type;
  // A missing key fails (every argument kind but the optional ones).
  bool required() const {
    return kind != ParamKind::OptionalText && kind != ParamKind::OptionalFloat && kind != ParamKind::State;
  }
};

struct CommandRow {
  std::string_view name;
  std::vector<ParamInfo> params;
  // The body is not part of this build yet: the arguments are read, then the call is
  // refused with the not-available text.
  bool available = true;
  std::function<Result<std::string>(const Call&)> handle;
  // Set instead of `handle` for a command that runs as a background task: it is given the
  // answer, which it calls once, later, from any thread.
  std::function<void(const Call&, shell::CommandAnswer)> start;
  // Read and run whole on a blocking thread, which answers: a batch of many records is neither
  // parsed nor written on the window's thread, which keeps drawing the page meanwhile.
  bool off_window = false;
};

// The row, read and run on a blocking thread.
inline CommandRow off_window(CommandRow row) {
  row.off_window = true;
  return row;
}

// ---------------------------------------------------------------- failure texts

std::string wrap_argument_error(std::string_view key, std::string_view command, std::string_view inner);
std::string missing_key_text(std::string_view command, std::string_view key);
std::string bytes_payload_text(std::string_view command, std::string_view key);
std::string state_not_managed_text(std::string_view key, std::string_view command);
std::string not_available_text(std::string_view command);

// ---------------------------------------------------------------- parameters

// An argument read by key as T through the argument readers. Optional T: absent or null
// give no value.
template <class T, ParamKind K>
struct Arg {
  using value_type = T;
  std::string_view key;
  std::string_view type = {};
  ParamInfo info() const { return {key, K, type}; }

  Result<T> read(const Call& call) const {
    if (!call.payload) return fail(wrap_argument_error(key, call.command, bytes_payload_text(call.command, key)));
    const json::Value* value = call.payload->find(key);
    if (!value) {
      if constexpr (K == ParamKind::OptionalText || K == ParamKind::OptionalFloat) return T{};
      else return fail(wrap_argument_error(key, call.command, missing_key_text(call.command, key)));
    }
    auto read = records::from_value<T>(*value);
    if (!read) return fail(wrap_argument_error(key, call.command, read.error()));
    return std::move(*read);
  }
};

inline Arg<std::string, ParamKind::Text> text(std::string_view key) { return {key}; }
inline Arg<std::optional<std::string>, ParamKind::OptionalText> optional_text(std::string_view key) { return {key}; }
inline Arg<bool, ParamKind::Boolean> boolean(std::string_view key) { return {key}; }
inline Arg<std::int64_t, ParamKind::SignedInteger> signed_integer(std::string_view key) { return {key}; }
inline Arg<std::uint64_t, ParamKind::UnsignedInteger> unsigned_integer(std::string_view key) { return {key}; }
inline Arg<std::optional<double>, ParamKind::OptionalFloat> optional_float(std::string_view key) { return {key}; }
inline Arg<std::vector<std::uint8_t>, ParamKind::ByteList> byte_list(std::string_view key) { return {key}; }
// A record argument, named by its record's name.
template <class R>
Arg<R, ParamKind::Record> record(std::string_view key) {
  return {key, R::table().name};
}

// `app`: the application handle, always there; without the window's events (tests) what a
// body emits is dropped.
EventSink& dropped_events();

inline SharedAppState* find_app_state(const Call& call) {
  ManagedStates* states = call.context ? call.context->states : nullptr;
  return states ? states->app_state.get() : nullptr;
}

inline ChangeBus* find_change_bus(const Call& call) {
  ManagedStates* states = call.context ? call.context->states : nullptr;
  return states ? states->change_bus.get() : nullptr;
}

inline BridgeSlot* find_bridge_slot(const Call& call) {
  ManagedStates* states = call.context ? call.context->states : nullptr;
  return states ? states->bridge_slot.get() : nullptr;
}

inline EventSink* find_events(const Call& call) {
  EventSink* events = call.context ? call.context->events : nullptr;
  return events ? events : &dropped_events();
}

// An injected state, found in the call's context; one that is not registered fails the call.
template <class T, T* (*Find)(const Call&)>
struct StateParam {
  using value_type = std::reference_wrapper<T>;
  std::string_view key;
  std::string_view type;
  ParamInfo info() const { return {key, ParamKind::State, type}; }
  Result<value_type> read(const Call& call) const {
    T* state = Find(call);
    if (!state) return fail(state_not_managed_text(key, call.command));
    return std::ref(*state);
  }
};

template <class P>
inline constexpr bool is_state_param = false;
template <class T, T* (*Find)(const Call&)>
inline constexpr bool is_state_param<StateParam<T, Find>> = true;

// `state`: the registered AppState; `bus`: the registered ChangeBus; `app`: the handle.
inline StateParam<SharedAppState, find_app_state> app_state(std::string_view key = "state") {
  return {key, "AppState"};
}
inline StateParam<ChangeBus, find_change_bus> change_bus() { return {"bus", "ChangeBus"}; }
inline StateParam<EventSink, find_events> app_handle() { return {"app", "AppHandle"}; }
// `bridge`: the guest bridge's slot.
inline StateParam<BridgeSlot, find_bridge_slot> bridge_slot() { return {"bridge", "BridgeSlot"}; }

// An injected state taken as its shared handle, for a body that keeps it beyond the call.
template <class T, std::shared_ptr<T> ManagedStates::* Member>
struct SharedStateParam {
  using value_type = std::shared_ptr<T>;
  std::string_view key;
  std::string_view type;
  ParamInfo info() const { return {key, ParamKind::State, type}; }
  Result<value_type> read(const Call& call) const {
    ManagedStates* states = call.context ? call.context->states : nullptr;
    if (!states || !(states->*Member)) return fail(state_not_managed_text(key, call.command));
    return states->*Member;
  }
};

template <class T, std::shared_ptr<T> ManagedStates::* Member>
inline constexpr bool is_state_param<SharedStateParam<T, Member>> = true;

// `pm` and `bus` kept by a background body; `session`: the registered SessionSlot.
inline SharedStateParam<SharedAppState, &ManagedStates::app_state> shared_app_state(std::string_view key) {
  return {key, "AppState"};
}
inline SharedStateParam<ChangeBus, &ManagedStates::change_bus> shared_change_bus() { return {"bus", "ChangeBus"}; }
inline SharedStateParam<SessionSlot, &ManagedStates::session_slot> session_slot() { return {"session", "SessionSlot"}; }

// ---------------------------------------------------------------- answers

inline Result<std::string> answer_of(Status result) {
  if (!result) return fail(std::move(result).error());
  return std::string("null");
}

template <class T>
Result<std::string> answer_of(Result<T> result) {
  if (!result) return fail(std::move(result).error());
  return records::to_text(*result);
}

// Bodies that cannot fail.
template <class T>
Result<std::string> answer_of(const T& value) {
  return records::to_text(value);
}

// ---------------------------------------------------------------- rows

// Marks a row whose body is not in this build yet.
struct NotAvailable {
  std::string_view text = {};
};

// Marks a body that runs as a background task: it takes the row's values, then the answer.
template <class F>
struct Background {
  F body;
};
template <class F>
Background(F) -> Background<F>;

template <class B>
inline constexpr bool is_background = false;
template <class F>
inline constexpr bool is_background<Background<F>> = true;

namespace detail {

// The order in which a body takes the row's parameters: every command declares its states
// first, then its arguments, each group in row order.
template <class... P>
constexpr std::array<std::size_t, sizeof...(P)> call_order() {
  constexpr bool state[] = {is_state_param<P>..., false};
  std::array<std::size_t, sizeof...(P)> order{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < sizeof...(P); ++i)
    if (state[i]) order[n++] = i;
  for (std::size_t i = 0; i < sizeof...(P); ++i)
    if (!state[i]) order[n++] = i;
  return order;
}

template <class... P>
inline constexpr auto kCallOrder = call_order<P...>();

}  // namespace detail

namespace detail {

// The row's parameters read from the call left to right; the first failure is kept.
template <class... P>
struct ReadValues {
  std::tuple<std::optional<typename P::value_type>...> values;
  std::optional<std::string> error;
};

template <class... P>
ReadValues<P...> read_values(const Call& call, const P&... params) {
  std::optional<std::string> error;
  auto read_one = [&](const auto& param) {
    std::optional<typename std::decay_t<decltype(param)>::value_type> out;
    if (error) return out;
    auto value = param.read(call);
    if (value) out.emplace(std::move(*value));
    else error = std::move(value).error();
    return out;
  };
  (void)read_one;  // unused by rows without parameters
  // Braced initialisation reads the parameters left to right.
  std::tuple<std::optional<typename P::value_type>...> values{read_one(params)...};
  return {std::move(values), std::move(error)};
}

// Calls the body with the values in its order (states first), then the extra arguments.
template <class... P, class Body, class Values, class... Extra>
decltype(auto) invoke_in_order(Body& body, Values& values, Extra&&... extra) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    constexpr auto& order = kCallOrder<P...>;
    return std::invoke(body, std::move(*std::get<order[I]>(values))..., std::forward<Extra>(extra)...);
  }(std::index_sequence_for<P...>{});
}

// The handler of a row whose body answers at once.
template <class... P, class Body>
std::function<Result<std::string>(const Call&)> make_handle(Body body, P... params) {
  return [body = std::move(body), params...](const Call& call) -> Result<std::string> {
    auto read = read_values(call, params...);
    if (read.error) return fail(std::move(*read.error));
    if constexpr (std::is_same_v<Body, NotAvailable>) {
      return fail(body.text.empty() ? not_available_text(call.command) : std::string(body.text));
    } else {
      using Answer = decltype(invoke_in_order<P...>(body, read.values));
      if constexpr (std::is_void_v<Answer>) {
        invoke_in_order<P...>(body, read.values);
        return std::string("null");
      } else {
        return answer_of(invoke_in_order<P...>(body, read.values));
      }
    }
  };
}

}  // namespace detail

// `body` is the command function itself (or NotAvailable, or Background); a body that
// answers nothing answers null.
template <class Body, class... P>
CommandRow make_row(std::string_view name, Body body, P... params) {
  CommandRow row;
  row.name = name;
  row.params = {params.info()...};
  row.available = !std::is_same_v<Body, NotAvailable>;
  if constexpr (is_background<Body>) {
    row.start = [body = std::move(body), params...](const Call& call, shell::CommandAnswer answer) mutable {
      auto read = detail::read_values(call, params...);
      if (read.error) return answer(fail(std::move(*read.error)));
      detail::invoke_in_order<P...>(body.body, read.values, std::move(answer));
    };
  } else {
    row.handle = detail::make_handle<P...>(std::move(body), params...);
  }
  return row;
}

// The rows of each area, in table order.
void add_graph_rows(std::vector<CommandRow>& rows);
void add_workspace_rows(std::vector<CommandRow>& rows);

}  // namespace tes::dispatch

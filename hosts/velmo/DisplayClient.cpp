#include "hosts/velmo/DisplayClient.h"

#include <httplib.h>

namespace launcher {

using foundation::Error;
using foundation::Result;
using nlohmann::json;

namespace {

constexpr int connectTimeoutSeconds = 2;
// Longer than the display's own wait for the device's main thread.
constexpr int answerTimeoutSeconds = 10;

Result<json> answerOf(const httplib::Result& result, int port) {
    if (!result)
        return Error{Error::Kind::Io, "the device's display does not answer on port " + std::to_string(port) +
                                          " (" + httplib::to_string(result.error()) + ")"};
    json body = json::parse(result->body, nullptr, false);
    if (result->status == 200 && !body.is_discarded())
        return body;
    std::string message = body.is_object() && body.contains("error") && body["error"].is_string()
                              ? body["error"].get<std::string>()
                              : "the display answered " + std::to_string(result->status);
    return Error{result->status == 409 ? Error::Kind::Refused : Error::Kind::Invalid, message};
}

} // namespace

DisplayClient::DisplayClient(const device::DeviceTicket& ticket)
    : client_(std::make_unique<httplib::Client>("127.0.0.1", ticket.port)), port_(ticket.port) {
    client_->set_bearer_token_auth(ticket.token.c_str());
    client_->set_connection_timeout(connectTimeoutSeconds);
    client_->set_read_timeout(answerTimeoutSeconds);
}

DisplayClient::~DisplayClient() = default;

Result<json> DisplayClient::screen() {
    return answerOf(client_->Get("/screen"), port_);
}

Result<json> DisplayClient::input(const json& command) {
    return answerOf(client_->Post("/input", command.dump(), "application/json"), port_);
}

} // namespace launcher

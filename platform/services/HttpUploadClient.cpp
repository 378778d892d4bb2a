/*
 * Builds one multipart POST carrying the file at upload.file with the caller's timeouts and reply
 * cap, and sends it asynchronously. The response goes to failure or completion, never both, and an
 * empty callback is skipped.
 */
#include "platform/services/HttpUploadClient.h"

#include "platform/core/Http.h"

namespace services {

void HttpUploadClient::postMultipartFile(Upload upload, Completion completion, Failure failure) {
    auto request = core::HttpRequest::post(upload.url, upload.headers);
    core::HttpFilePart part;
    part.field = upload.field;
    part.fileName = upload.fileName;
    part.contentType = upload.contentType;
    part.path = upload.file;
    request.files.push_back(std::move(part));
    request.connectTimeout = upload.connectTimeout;
    request.timeout = upload.timeout;
    request.maxReplyBytes = upload.maxReplyBytes;
    core::Http::sendAsync(std::move(request), [completion = std::move(completion),
                                               failure = std::move(failure)](core::HttpResponse response) {
        // A transport failure without a message gets a generic description.
        if (!response.ok()) {
            if (failure)
                failure(response.message.empty() ? std::string("The request failed.") : response.message);
        } else if (response.status < 200 || response.status > 299) {
            // The server did not take the file, whatever its body says.
            if (failure)
                failure("The server answered with HTTP status " + std::to_string(response.status) + ".");
        } else if (completion) {
            completion(response.body);
        }
    });
}

} // namespace services

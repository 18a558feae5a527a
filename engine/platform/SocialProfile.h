#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

using SocialProfileParams = std::map<std::string, std::string>;

// The social-profile package (the phone's social sign-in helpers). The game only initialises it
// at start-up, with no parameters.
class SocialProfile {
public:
    virtual ~SocialProfile() = default;
    virtual void initialize(const SocialProfileParams& params) = 0;

    // The process-wide package; a desktop one that records unless another is installed.
    static SocialProfile* getInstance();
    static void setInstance(SocialProfile* profile);
};

// Desktop stand-in: there is no social package here, so it records each initialisation.
class DesktopSocialProfile : public SocialProfile {
public:
    void initialize(const SocialProfileParams& params) override;

    const std::vector<SocialProfileParams>& initializeCalls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<SocialProfileParams> calls_;
};

}  // namespace engine

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {
class SettingsStore;
}

// The player's identity as the game knows it: the id and name the profile server gave, and the
// details taken over from a Facebook sign-in. Kept as one compact JSON document under "UserProfile"
// in the settings store, written only when saveData() is asked for.
class UserProfile {
public:
    // Logs its creation and loads what `settings` holds.
    explicit UserProfile(engine::SettingsStore& settings);
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    std::string getID() const { return id_; }
    std::string getUserName() const { return userName_; }
    std::string getEmail() const { return email_; }
    std::string getPhoneNo() const { return phoneNo_; }
    std::string getPicture() const { return picture_; }
    std::string getFirstName() const { return firstName_; }
    std::string getLastName() const { return lastName_; }
    std::string getGender() const { return gender_; }
    std::string getLocation() const { return location_; }
    std::string getFacebookID() const { return facebookId_; }

    // Memory only: nothing reaches the store until saveData().
    void setID(const std::string& id) { id_ = id; }
    void setUserName(const std::string& userName) { userName_ = userName; }
    void setEmail(const std::string& email) { email_ = email; }
    void setPicture(const std::string& picture) { picture_ = picture; }
    void setFirstName(const std::string& firstName) { firstName_ = firstName; }
    void setLastName(const std::string& lastName) { lastName_ = lastName; }
    void setGender(const std::string& gender) { gender_ = gender; }
    void setLocation(const std::string& location) { location_ = location; }
    void setFacebookID(const std::string& facebookId) { facebookId_ = facebookId; }

    void saveData();
    void loadData();

    // The stored form: one compact object, its ten members always in the same order.
    std::string toDocument() const;
    // Takes the fields from a stored document. False, with every field left as it was, when the text
    // is not a JSON object with "id"; a member that is missing or not a string reads as empty text.
    bool readDocument(std::string_view text);

    static constexpr const char* kSettingsKey = "UserProfile";
    // Far above anything saveData() writes; a stored text beyond it is not ours and is left alone.
    static constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 4;

private:
    engine::SettingsStore& settings_;
    std::string id_;
    std::string userName_;
    std::string gender_;
    std::string phoneNo_;
    std::string picture_;
    std::string firstName_;
    std::string lastName_;
    std::string email_;
    std::string location_;
    std::string facebookId_;
};

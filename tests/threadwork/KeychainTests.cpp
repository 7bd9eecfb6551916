/*
 * Exercises SecretServiceKeychain against the session's Secret Service. Some tests call it
 * directly; others go through RedditApi clients built by client(). Each test then reads the raw
 * keyring items with rawItems to see what was actually stored. Every fixture gets a random service
 * name, so no test sees another test's items, and TearDown deletes everything under that server
 * attribute. Tests that change the credential through a client call keyringSettled before reading
 * raw items or building a later client, which then loads from the keyring through loadsSignedIn.
 */
#include <QUuid>

#include "ClientFixture.h"
#include "SecretServiceItems.h"

using namespace Threadwork;
using namespace ClientTesting;
using KeyringTesting::rawItems;

namespace {

// Against the Secret Service of the session the test runner starts; every test has a service
// name of its own and removes its items afterwards.
class SecretService : public ::testing::Test {
protected:
    void SetUp() override {
        if (!KeyringTesting::hasSessionBus())
            GTEST_SKIP() << "no D-Bus session bus: the Secret Service tests need one "
                            "(scripts/run-tests starts a private one)";
    }
    void TearDown() override {
        // The check is repeated because TearDown still runs after SetUp skips. Deleting by the
        // server attribute alone removes plain items and earlier-form items alike.
        if (KeyringTesting::hasSessionBus()) KeyringTesting::deleteItems({{"server", service}});
    }

    // These are the lookup attributes of the client's credential item. The server value is the
    // same service name that client() passes as its fourth endpoint field.
    QMap<QString, QString> credentialItem() const {
        return {{"server", service}, {"user", "credential"}};
    }
    std::shared_ptr<RedditApi> client() {
        return RedditApi::create("ua", keychain,
                                 {fake.baseUrl(), fake.baseUrl(), "id", service.toStdString()});
    }
    // An item as earlier builds left it: the keychain layer's binary form, Base64 text.
    void writeEarlierItem(const QByteArray& data) {
        // The type and schema attributes are added on top of the lookup attributes. The stored
        // secret is data in Base64, which the test below confirms before reading.
        auto attributes = credentialItem();
        attributes.insert("type", "base64");
        attributes.insert("xdg:schema", "org.qt.keychain");
        ASSERT_TRUE(KeyringTesting::createItem(attributes, data.toBase64()));
    }

    // A fresh UUID per fixture keeps each test's items apart from those of any other test or
    // leftover run.
    QString service = "app.tavrin.Test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<SecretServiceKeychain> keychain = std::make_shared<SecretServiceKeychain>();
    TestSupport::FakeService fake;
    Basalt::LogCapture capture;
};

TEST_F(SecretService, StoresAndReadsItems) {
    // Before any write, read gives an empty optional. The second write replaces the first rather
    // than adding an item.
    EXPECT_FALSE(keychain->read(service, "credential"));
    ASSERT_TRUE(keychain->write(service, "credential", "first"));
    ASSERT_TRUE(keychain->write(service, "credential", "second"));
    EXPECT_EQ(keychain->read(service, "credential"), "second");
}

// Signing out leaves no item in the keyring, whatever the client had in memory.
TEST_F(SecretService, SigningOutRemovesTheItem) {
    // Removing an item that does not exist still reports success.
    EXPECT_TRUE(keychain->remove(service, "credential")) << "no item is no failure";
    auto signedIn = client();
    signedIn->setCredential(credentialExpiringIn2030());
    keyringSettled(signedIn);
    ASSERT_EQ(rawItems(credentialItem()).size(), 1u);
    bool answered = false;
    auto handle = signedIn->signOut().subscribe([&](bool) { answered = true; }, nullptr);
    // isSignedIn turns false before the sign-out answer arrives. The keyring is checked only after
    // that answer and keyringSettled.
    EXPECT_FALSE(signedIn->isSignedIn());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return answered; }, 10s));
    keyringSettled(signedIn);
    EXPECT_TRUE(rawItems(credentialItem()).empty());
    auto later = client();
    EXPECT_FALSE(loadsSignedIn(later));
}

TEST_F(SecretService, TheItemIsTheCredentialsJsonAsText) {
    const auto credential = credentialExpiringIn2030();
    auto writer = client();
    writer->setCredential(credential);
    keyringSettled(writer);

    auto items = rawItems(credentialItem());
    ASSERT_EQ(items.size(), 1u);
    // The stored secret is the credential's JSON as text, with a text/plain content type, not the
    // Base64 form that writeEarlierItem writes.
    expectStoredForm(items[0].secret, credential, "915148800.25");
    EXPECT_EQ(items[0].contentType, "text/plain");

    auto later = client();
    ASSERT_TRUE(loadsSignedIn(later));
    EXPECT_EQ(*later->credential(), credential);
}

TEST_F(SecretService, AnItemOfAnEarlierBuildStaysReadable) {
    const auto credential = credentialExpiringIn2030();
    writeEarlierItem(CredentialStore::storedForm(credential));
    auto items = rawItems(credentialItem());
    ASSERT_EQ(items.size(), 1u);
    // This confirms the earlier Base64 form is really in the keyring before the client reads it.
    EXPECT_EQ(items[0].secret, CredentialStore::storedForm(credential).toBase64());

    auto reader = client();
    ASSERT_TRUE(loadsSignedIn(reader));
    EXPECT_EQ(*reader->credential(), credential);

    // A new credential is written in today's form and is the one read afterwards.
    auto renewed = credential;
    renewed.accessToken = "access-renewed";
    // The renewed credential replaces the earlier item. The later client reading access-renewed
    // shows the old Base64 item no longer wins.
    reader->setCredential(renewed);
    keyringSettled(reader);
    auto later = client();
    ASSERT_TRUE(loadsSignedIn(later));
    EXPECT_EQ(later->credential()->accessToken, "access-renewed");
}

TEST_F(SecretService, AnUndecodableItemSignsOut) {
    // This is valid JSON, but accessToken is a number, so decoding fails. The client loads as
    // signed out and logs the failure with its detail replaced by '<private>'.
    ASSERT_TRUE(keychain->write(service, "credential", "{\"accessToken\": 5}"));
    EXPECT_FALSE(loadsSignedIn(client()));
    bool logged = false;
    for (const auto& line : capture.lines()) {
        if (line.message.rfind("failed to decode credential from keychain: ", 0) == 0) {
            logged = true;
            EXPECT_TRUE(line.message.ends_with("<private>"));
        }
    }
    EXPECT_TRUE(logged);
}

}  // namespace

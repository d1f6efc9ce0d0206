// The studio base address check: the addresses a person may give and what is said about the rest.
#include "promo/studio_address.h"

#include <gtest/gtest.h>

namespace {

TEST(StudioAddress, UsableAddressesPass) {
    for (const char* address :
         {"http://127.0.0.1:8080/orbel/mobile/", "https://studio.example.com/orbel/mobile/", "HTTPS://Studio.Example/",
          "http://localhost", "http://[::1]:9000/orbel/mobile/", "http://my-host_1.test:65535/a/b/"}) {
        EXPECT_EQ(promo::studioAddressProblem(address), "") << address;
    }
}

TEST(StudioAddress, EveryOtherAddressIsNamedWithItsFault) {
    struct Case {
        const char* address;
        const char* fault;
    };
    const Case cases[] = {
        {"", "is empty"},
        {"127.0.0.1:8080/orbel/mobile/", "must start with http:// or https://"},
        {"ftp://studio.test/orbel/mobile/", "must start with http:// or https://"},
        {"file:///etc/orbel/mobile/", "must start with http:// or https://"},
        {"http:///orbel/mobile/", "has no host"},
        {"http://:8080/orbel/mobile/", "has no host"},
        {"http://studio.test/orbel/mobile/?x=1", "must not have a query"},
        {"http://studio.test/orbel/mobile/#top", "must not have a fragment"},
        {"http://user:secret@studio.test/orbel/mobile/", "must not carry a user name or password"},
        {"http://studio.test:0/", "has a port that is not a number from 1 to 65535"},
        {"http://studio.test:70000/", "has a port that is not a number from 1 to 65535"},
        {"http://studio.test:80x/", "has a port that is not a number from 1 to 65535"},
        {"http://studio.test:/", "has a port that is not a number from 1 to 65535"},
        {"http://[::1/", "has an IPv6 host without its closing bracket"},
        {"http://[::1]x/", "has text after its host"},
        {"http://stu\"dio.test/", "has a host with characters no host name has"},
        {"http://studio.test/orbel mobile/", "holds spaces or control characters"},
        {"http://studio.test/\n", "holds spaces or control characters"},
    };
    for (const Case& c : cases) {
        const std::string problem = promo::studioAddressProblem(c.address);
        EXPECT_NE(problem.find(c.fault), std::string::npos) << c.address << " -> " << problem;
    }
    EXPECT_EQ(promo::studioAddressProblem("ftp://studio.test/"),
              "the studio address \"ftp://studio.test/\" must start with http:// or https://");
}

}  // namespace

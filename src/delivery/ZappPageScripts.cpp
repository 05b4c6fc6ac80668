#include "delivery/ZappPageScripts.h"

namespace ZappPageScripts {

// Fields are looked for in the first form of the portal that holds the step's key field
// ("message", else "password"): only that form gets values and is submitted, so that no other
// form of the page (a search box) can take the browser elsewhere and cancel its answer. A form
// whose action leads off the portal (another scheme, host or port) is left alone. DOM reads go
// through the prototypes, so that an element named like a property ("forms", "elements",
// "submit", "action") cannot stand in for it.
// The form's answer is the program's own: the browser would send the form again on a new
// connection when the portal closes a kept-alive one before answering, a second message.
const QString pageStep = QStringLiteral(R"JS(function (a) {
  if (window.corvexPageTooLarge) return {tooLarge: true};
  if (location.origin !== a.origin) return {};
  var getter = function (proto, name) {
    return Object.getOwnPropertyDescriptor(proto, name).get;
  };
  var formsOf = getter(Document.prototype, "forms");
  var elementsOf = getter(HTMLFormElement.prototype, "elements");
  var actionOf = getter(HTMLFormElement.prototype, "action");
  var getAttribute = Element.prototype.getAttribute;
  var removeAttribute = Element.prototype.removeAttribute;
  var submit = HTMLFormElement.prototype.submit;
  var forms = formsOf.call(document);
  function onPortal(form) {
    try {
      return new URL(actionOf.call(form)).origin === a.origin;
    } catch (error) {
      return false;
    }
  }
  function holds(form, name) {
    var elements = elementsOf.call(form);
    for (var e = 0; e < elements.length; ++e)
      if (getAttribute.call(elements[e], "name") === name) return true;
    return false;
  }
  function formWith(name) {
    for (var f = 0; f < forms.length; ++f)
      if (holds(forms[f], name) && onPortal(forms[f])) return forms[f];
    return null;
  }
  function setInputValue(form, name, value) {
    var found = false;
    try {
      var elements = elementsOf.call(form);
      for (var e = 0; e < elements.length; ++e) {
        if (getAttribute.call(elements[e], "name") === name) {
          elements[e].value = value;
          found = true;
        }
      }
    } catch (error) {}
    return found;
  }
  // The answer loads in the page itself, not in a frame or a window of the form's choosing.
  function send(form) {
    removeAttribute.call(form, "target");
    submit.call(form);
  }
  // The SMS form is filled in and read, not submitted: the program sends it itself, once.
  if (a.smsStep) {
    var smsForm = formWith("message");
    if (smsForm) {
      setInputValue(smsForm, "msisdn", a.msisdn);
      setInputValue(smsForm, "message", a.message);
      var fields = [];
      var entries = FormData.prototype.entries.call(new FormData(smsForm));
      for (var entry = entries.next(); !entry.done; entry = entries.next())
        fields.push([entry.value[0], typeof entry.value[1] === "string" ? entry.value[1] : ""]);
      return {smsForm: {
        action: actionOf.call(smsForm),
        method: getter(HTMLFormElement.prototype, "method").call(smsForm),
        enctype: getter(HTMLFormElement.prototype, "enctype").call(smsForm),
        charset: getter(Document.prototype, "characterSet").call(document),
        page: location.href,
        fields: fields
      }};
    }
  }
  var loginForm = formWith("password");
  if (!loginForm) return {};
  if (!a.logIn) return {loginForm: true};
  setInputValue(loginForm, "user", a.user);
  setInputValue(loginForm, "password", a.password);
  send(loginForm);
  return {loggedIn: true};
})JS");

// A mutation observer sees what the parser adds as it adds it, whatever the page's scripts do
// and however its timers are slowed in a page nobody looks at. Text grows in place, so each text
// node's length is counted once. The watch ends with the parsing.
QString sizeWatch(qint64 limit) {
    return QStringLiteral(R"JS((function (limit) {
  var getter = function (proto, name) {
    return Object.getOwnPropertyDescriptor(proto, name).get;
  };
  var typeOf = getter(Node.prototype, "nodeType");
  var lengthOf = getter(CharacterData.prototype, "length");
  var tagOf = getter(Element.prototype, "tagName");
  var attributesOf = getter(Element.prototype, "attributes");
  var stateOf = getter(Document.prototype, "readyState");
  var doc = document;
  var counted = new WeakMap();
  var total = 0;
  function textGrowth(node) {
    var now = lengthOf.call(node);
    var before = counted.get(node) || 0;
    counted.set(node, now);
    return now - before;
  }
  function elementSize(element) {
    var size = 2 * tagOf.call(element).length + 5;
    var attributes = attributesOf.call(element);
    for (var i = 0; i < attributes.length; ++i)
      size += attributes[i].name.length + attributes[i].value.length + 4;
    return size;
  }
  var observer = new MutationObserver(function (records) {
    for (var r = 0; r < records.length; ++r) {
      if (records[r].type === "characterData") {
        total += textGrowth(records[r].target);
        continue;
      }
      var added = records[r].addedNodes;
      for (var n = 0; n < added.length; ++n) {
        var type = typeOf.call(added[n]);
        if (type === Node.ELEMENT_NODE) total += elementSize(added[n]);
        else if (type === Node.TEXT_NODE || type === Node.COMMENT_NODE)
          total += textGrowth(added[n]);
      }
    }
    if (total > limit) {
      window.corvexPageTooLarge = true;
      observer.disconnect();
      window.stop();
    } else if (stateOf.call(doc) !== "loading") {
      observer.disconnect();
    }
  });
  observer.observe(doc, {childList: true, subtree: true, characterData: true});
})(%1);)JS")
        .arg(limit);
}

} // namespace ZappPageScripts

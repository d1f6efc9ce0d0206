// The studio dashboard's page logic: login, the games table, the settings form with its chips,
// picture uploads, the preview of the scripts' replies and the change log. The server validates
// every change; this page shows its messages beside the fields.
"use strict";

const api = "/studio/api/";
const settingsFields = ["adsVisibility", "delayInAds", "disableAdsVersions", "bigAd", "smallAd", "moregamesAd",
  "featureAd", "exitAd", "adsNetworkPriority"];
let csrf = "";
let state = null;
let selected = null;  // sno of the settings row being edited
let chips = [];       // moregamesAd being edited

const $ = (id) => document.getElementById(id);

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === "class") node.className = value;
    else if (key === "text") node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function toast(text) {
  const box = $("toast");
  box.textContent = text;
  box.classList.add("shown");
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => box.classList.remove("shown"), 2500);
}

async function call(method, path, body, contentType = "application/json") {
  const headers = {};
  if (method !== "GET") headers["X-CSRF-Token"] = csrf;
  if (body !== undefined) headers["Content-Type"] = contentType;
  const response = await fetch(api + path, {
    method, headers, credentials: "same-origin",
    body: body === undefined ? undefined : (contentType === "application/json" ? JSON.stringify(body) : body),
  });
  let data = {};
  try { data = await response.json(); } catch { data = { error: await response.text().catch(() => "") }; }
  if (response.status === 401 && path !== "login") showLogin();
  return { status: response.status, ok: response.ok, data };
}

function clearErrors(prefix = "error-") {
  document.querySelectorAll(`[id^="${prefix}"]`).forEach((node) => { node.textContent = ""; });
  document.querySelectorAll(".invalid").forEach((node) => node.classList.remove("invalid"));
}

function showErrors(errors, prefix = "error-", inputPrefix = "field-") {
  for (const [field, message] of Object.entries(errors || {})) {
    const box = $(prefix + field);
    if (box) box.textContent = message;
    const input = $(inputPrefix + (field === "moregamesAd" ? "moregames-add" : field));
    if (input) input.classList.add("invalid");
  }
}

function showLogin() {
  $("app-view").hidden = true;
  $("login-view").hidden = false;
  $("who").hidden = true;
  $("logout").hidden = true;
  $("login-token").value = "";
  $("login-token").focus();
}

async function showApp(who) {
  $("login-view").hidden = true;
  $("app-view").hidden = false;
  $("who").textContent = who;
  $("who").hidden = false;
  $("logout").hidden = false;
  await reload();
}

async function reload() {
  const answer = await call("GET", "state");
  if (!answer.ok) return;
  state = answer.data;
  if (!state.settings.some((row) => row.sno === selected)) selected = state.settings.length ? state.settings[0].sno : null;
  $("picture-limit").textContent = `${Math.round(state.limits.pictureBytes / 1024 / 1024)} MB and ${state.limits.pictureSide} pixels a side`;
  drawGames();
  drawEditor();
  drawPictures();
  drawAudit();
  await drawPreview();
}

function rowOf(sno) { return state.settings.find((row) => row.sno === sno); }
function gameOf(packageName) { return state.games.find((game) => game.packageName === packageName); }

function drawGames() {
  const body = $("games-table").tBodies[0];
  body.replaceChildren();
  for (const row of state.settings) {
    const game = gameOf(row.packageName);
    const on = row.adsVisibility !== 0;
    const tr = element("tr", { "data-sno": String(row.sno), "data-package": row.packageName },
      element("td", { text: row.packageName }),
      element("td", { text: game ? game.appStoreId : "(not in the games list)" }),
      element("td", {}, element("span", { class: `pill ${on ? "on" : "off"}`, text: on ? "on" : "off" })),
      element("td", { text: `${row.delayInAds} s` }),
      element("td", { text: row.bigAd || "none" }));
    if (row.sno === selected) tr.classList.add("selected");
    tr.addEventListener("click", async () => { selected = row.sno; drawGames(); drawEditor(); drawPictures(); await drawPreview(); });
    body.append(tr);
  }
}

function packageOptions(select, value, allowNone) {
  select.replaceChildren();
  if (allowNone) select.append(element("option", { value: "", text: "(none)" }));
  for (const name of state.packages) select.append(element("option", { value: name, text: name }));
  if (value && !state.packages.includes(value)) select.append(element("option", { value, text: `${value} (unknown)` }));
  select.value = value;
}

function drawChips() {
  const box = $("chips");
  box.replaceChildren();
  chips.forEach((name, index) => {
    const remove = element("button", { type: "button", "aria-label": `Remove ${name}`, text: "×" });
    remove.addEventListener("click", () => { chips.splice(index, 1); drawChips(); });
    box.append(element("span", { class: "chip", "data-package": name }, element("span", { text: name }), remove));
  });
  const add = $("field-moregames-add");
  add.replaceChildren(element("option", { value: "", text: "Add a game to the list…" }));
  for (const name of state.packages.filter((name) => !chips.includes(name))) {
    add.append(element("option", { value: name, text: name }));
  }
  add.value = "";
}

function drawEditor() {
  clearErrors();
  $("settings-message").textContent = "";
  const row = rowOf(selected);
  $("editor-card").hidden = !row;
  if (!row) return;
  $("editor-title").textContent = `Settings of ${row.packageName}`;
  $("editor-identity").textContent = `Row ${row.sno} of the settings table; the game asks for it by its package identifier.`;
  const visibility = $("field-adsVisibility");
  visibility.replaceChildren(element("option", { value: "1", text: "1: ads on" }), element("option", { value: "0", text: "0: ads off" }));
  if (row.adsVisibility !== 0 && row.adsVisibility !== 1) {
    visibility.append(element("option", { value: String(row.adsVisibility), text: `${row.adsVisibility}: ads on` }));
  }
  visibility.value = String(row.adsVisibility);
  $("field-delayInAds").value = String(row.delayInAds);
  $("field-disableAdsVersions").value = row.disableAdsVersions;
  for (const field of ["bigAd", "smallAd", "featureAd", "exitAd"]) packageOptions($(`field-${field}`), row[field], true);
  $("field-adsNetworkPriority").value = String(row.adsNetworkPriority);
  chips = row.moregamesAd.split("|").filter((piece) => piece !== "");
  drawChips();
  const game = gameOf(row.packageName);
  $("game-form").hidden = !game;
  if (game) $("field-appStoreId").value = game.appStoreId;
}

function formValues() {
  return {
    adsVisibility: $("field-adsVisibility").value,
    delayInAds: $("field-delayInAds").value.trim(),
    disableAdsVersions: $("field-disableAdsVersions").value.trim(),
    bigAd: $("field-bigAd").value,
    smallAd: $("field-smallAd").value,
    moregamesAd: chips.slice(),
    featureAd: $("field-featureAd").value,
    exitAd: $("field-exitAd").value,
    adsNetworkPriority: $("field-adsNetworkPriority").value,
  };
}

async function saveSettings(event) {
  event.preventDefault();
  clearErrors();
  $("settings-message").textContent = "";
  const row = rowOf(selected);
  const values = formValues();
  const changes = {};
  for (const field of settingsFields) {
    const before = field === "moregamesAd" ? row.moregamesAd.split("|").filter((piece) => piece !== "") : String(row[field]);
    const after = values[field];
    if (JSON.stringify(before) !== JSON.stringify(after)) changes[field] = after;
  }
  if (Object.keys(changes).length === 0) { toast("Nothing to save"); return; }
  const answer = await call("POST", `settings/${row.sno}`, changes);
  if (!answer.ok) {
    showErrors(answer.data.errors);
    $("settings-message").textContent = answer.data.error || "Not saved";
    return;
  }
  toast(`Saved: ${answer.data.changed} field${answer.data.changed === 1 ? "" : "s"} changed`);
  await reload();
}

async function saveGame(event) {
  event.preventDefault();
  clearErrors();
  const game = gameOf(rowOf(selected).packageName);
  const answer = await call("POST", `games/${game.sno}`, { appStoreId: $("field-appStoreId").value.trim() });
  if (!answer.ok) { showErrors(answer.data.errors); return; }
  toast("App Store id saved");
  await reload();
}

async function addGame(event) {
  event.preventDefault();
  clearErrors("error-add-");
  const packageName = $("add-packageName").value.trim();
  const answer = await call("POST", "games", { packageName, appStoreId: $("add-appStoreId").value.trim() });
  if (!answer.ok) { showErrors(answer.data.errors, "error-add-", "add-"); return; }
  $("add-packageName").value = "";
  $("add-appStoreId").value = "";
  toast(`${packageName} added, with ads off`);
  await reload();
  const row = state.settings.find((candidate) => candidate.packageName === packageName);
  if (row) { selected = row.sno; drawGames(); drawEditor(); drawPictures(); await drawPreview(); }
}

function drawPictures() {
  const row = rowOf(selected);
  const box = $("pictures");
  box.replaceChildren();
  if (!row) return;
  $("pictures-title").textContent = `Promotion pictures of ${row.packageName}`;
  const pictures = state.pictures[row.packageName] || {};
  for (const folder of state.folders) {
    const picture = pictures[folder.name];
    const thumb = element("div", { class: "thumb" });
    if (picture) thumb.append(element("img", { src: picture.url, alt: `${folder.label} of ${row.packageName}` }));
    else thumb.textContent = "no picture";
    const input = element("input", { type: "file", accept: "image/jpeg,.jpg,.jpeg", id: `file-${folder.name}` });
    const button = element("button", { type: "button", id: `upload-${folder.name}`, text: picture ? "Replace" : "Upload" });
    const error = element("p", { class: "error", id: `error-picture-${folder.name}` });
    button.addEventListener("click", () => upload(row.packageName, folder, input, error));
    box.append(element("div", { class: "picture", "data-folder": folder.name },
      element("strong", { text: folder.label }),
      thumb,
      element("span", { class: "help", text: `Shown at ${folder.width}×${folder.height}: ${folder.shownAs}.` }),
      element("span", { class: "help", text: picture ? `Now ${picture.width}×${picture.height}, ${Math.round(picture.bytes / 1024)} KB` : "" }),
      input, button, error));
  }
}

async function upload(packageName, folder, input, error) {
  error.textContent = "";
  const file = input.files[0];
  if (!file) { error.textContent = "Choose a JPEG picture first"; return; }
  if (file.size > state.limits.pictureBytes) {
    error.textContent = `The file has ${Math.round(file.size / 1024)} KB; at most ${Math.round(state.limits.pictureBytes / 1024)} KB`;
    return;
  }
  const answer = await call("PUT", `pictures/${folder.name}/${encodeURIComponent(packageName)}`, file, "image/jpeg");
  if (!answer.ok) {
    error.textContent = (answer.data.errors && answer.data.errors.picture) || answer.data.error || `Refused (${answer.status})`;
    return;
  }
  toast(`${folder.label} of ${packageName} replaced`);
  await reload();
}

function previewText(reply) {
  return `POST ${reply.script}\n${reply.form}\n\n→ ${reply.status} ${reply.contentType}\n${reply.body}`;
}

async function drawPreview() {
  if (selected === null) return;
  const answer = await call("GET", `preview/${selected}`);
  if (!answer.ok) return;
  $("preview-settings").textContent = previewText(answer.data.settings);
  $("preview-games").textContent = previewText(answer.data.games);
}

function drawAudit() {
  const body = $("audit-table").tBodies[0];
  body.replaceChildren();
  for (const entry of state.audit) {
    body.append(element("tr", {},
      element("td", { text: entry.at.replace("T", " ").replace("Z", "") }), element("td", { text: entry.who }),
      element("td", { text: entry.game }), element("td", { text: entry.field }),
      element("td", { text: entry.old }), element("td", { text: entry.new })));
  }
  if (state.audit.length === 0) body.append(element("tr", {}, element("td", { colspan: "6", text: "No changes yet" })));
}

async function login(event) {
  event.preventDefault();
  clearErrors();
  $("login-message").textContent = "";
  const answer = await call("POST", "login", { token: $("login-token").value, name: $("login-name").value });
  if (!answer.ok) {
    showErrors(answer.data.errors, "error-", "login-");
    if (!answer.data.errors) $("login-message").textContent = answer.data.error || "Login failed";
    return;
  }
  csrf = answer.data.csrf;
  await showApp(answer.data.who);
}

async function logout() {
  await call("POST", "logout");
  csrf = "";
  state = null;
  showLogin();
  toast("Logged out");
}

async function start() {
  $("login-form").addEventListener("submit", login);
  $("logout").addEventListener("click", logout);
  $("settings-form").addEventListener("submit", saveSettings);
  $("reset-settings").addEventListener("click", drawEditor);
  $("game-form").addEventListener("submit", saveGame);
  $("add-game-form").addEventListener("submit", addGame);
  $("field-moregames-add").addEventListener("change", (event) => {
    if (event.target.value) { chips.push(event.target.value); drawChips(); }
  });
  const session = await call("GET", "session");
  if (session.ok) {
    csrf = session.data.csrf;
    await showApp(session.data.who);
  } else {
    showLogin();
  }
}

document.addEventListener("DOMContentLoaded", start);
